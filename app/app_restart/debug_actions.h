#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Developer actions reachable from the keyboard (Ctrl+Shift+F5: restart the
// app in place). On in development builds, or with PELLBROOK_DEBUG_ACTIONS=1.
class DebugActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool enabled READ enabled CONSTANT)
 public:
  using QObject::QObject;
  static bool enabled();
  // Runs restartApp() from the event loop: the tree that asked is replaced.
  Q_INVOKABLE void restartApp();
};

}  // namespace pellbrook
