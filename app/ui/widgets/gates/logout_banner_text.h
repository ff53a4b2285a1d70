#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// The forced-logout banner's wording for the auth state's reason code; an
// unknown code gets the general text.
QString logoutBannerText(const QString& reason);

// The same for QML: `LogoutBannerTexts.forReason(reason)`.
class LogoutBannerTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE QString forReason(const QString& reason) const { return logoutBannerText(reason); }
};

}  // namespace pellbrook
