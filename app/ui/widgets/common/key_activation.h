#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pellbrook {

// Enter presses a control as Space does: the control gets the Space key's
// press and release, so it runs its own pressed, toggled and clicked steps.
class KeyActivation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  Q_INVOKABLE void press(QQuickItem* control) const;
};

}  // namespace pellbrook
