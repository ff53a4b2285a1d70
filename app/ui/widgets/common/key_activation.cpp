/*
 * Sends a synthetic Space press and release straight to an enabled control, one after the other,
 * so both are handled before press() returns.
 */
#include "ui/widgets/common/key_activation.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace pellbrook {

void KeyActivation::press(QQuickItem* control) const {
  if (!control || !control->isEnabled()) return;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(control, &down);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(control, &up);
}

}  // namespace pellbrook
