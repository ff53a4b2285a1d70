/*
 * Holds one process-wide set of page transition settings, which C++ reaches through instance() and
 * the QML engine through create().
 */
#include "ui/navigation/page_transitions.h"

#include <QQmlEngine>

namespace pellbrook {

PageTransitions::PageTransitions()
    : reducedMotion_(qEnvironmentVariableIntValue("PELLBROOK_REDUCED_MOTION") == 1) {}

void PageTransitions::setReducedMotion(bool reduced) {
  if (reducedMotion_ == reduced) return;
  reducedMotion_ = reduced;
  emit reducedMotionChanged();
}

PageTransitions& PageTransitions::instance() {
  static PageTransitions* transitions = new PageTransitions();
  return *transitions;
}

PageTransitions* PageTransitions::create(QQmlEngine*, QJSEngine*) {
  // Without this the engine could take ownership and delete the object at shutdown, leaving
  // instance() with a dangling pointer.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

}  // namespace pellbrook
