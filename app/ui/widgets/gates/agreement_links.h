#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// The two agreement documents and the log lines of their links.
class AgreementLinks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QUrl agreementUrl READ agreementUrl CONSTANT)
  Q_PROPERTY(QUrl privacyUrl READ privacyUrl CONSTANT)
 public:
  using QObject::QObject;
  // The user agreement and the privacy policy on the file server.
  static QUrl agreementUrl();
  static QUrl privacyUrl();

  Q_INVOKABLE void linkBuilt(const QString& label) const;
  // Logs the tap; the link then calls its onOpen.
  Q_INVOKABLE void linkTapped(const QString& label, const QUrl& url) const;
};

}  // namespace pellbrook
