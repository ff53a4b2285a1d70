#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pellbrook {

void Clipboard::setText(const QString& text) {
  // Without a GUI application there is no clipboard to write to.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  QGuiApplication::clipboard()->setText(text);
}

}  // namespace pellbrook
