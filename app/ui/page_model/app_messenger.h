#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// The window's own snack bar: a message shown here outlives the page that
// raised it, so a page can say "done" and leave in the same step. A failure
// is drawn apart from an information (colour and icon). Every page model's
// `message` reaches it by itself (PageModel); QML that is not a page model's
// calls show().
class AppMessenger : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE void show(const QString& text, int durationMs = 4000, bool failure = false) {
    emit requested(text, durationMs, failure);
  }

 signals:
  void requested(const QString& text, int durationMs, bool failure);
};

}  // namespace pellbrook
