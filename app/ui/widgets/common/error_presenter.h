#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Lets views word an error the same way C++ does: page models expose the
// error's text form, views ask this singleton for the message or the full-page
// error view's icon, colour and title.
class ErrorPresenter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE QString friendlyMessage(const QString& errorText, const QString& fallback = {}) const;
  // {icon, color, title, message}
  Q_INVOKABLE QVariantMap viewInfo(const QString& errorText, const QString& title = {}) const;
};

}  // namespace pellbrook
