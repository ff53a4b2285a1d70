#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// A page asks the window for its update dialog here (the about page's
// "检查更新"); the window shows the one dialog unless it is already open.
class UpdateDialogRequests : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE void show() { emit requested(); }

 signals:
  void requested();
};

}  // namespace pellbrook
