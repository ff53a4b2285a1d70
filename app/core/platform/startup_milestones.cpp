/*
 * Emits one signal when both notes have arrived, in either order. Each note samples the state
 * before setting its flag, and flags are never cleared, so repeated notes stay silent.
 */
#include "core/platform/startup_milestones.h"

namespace pellbrook {

StartupMilestones& StartupMilestones::instance() {
  static StartupMilestones milestones;
  return milestones;
}

void StartupMilestones::noteDataGateOpen() {
  const bool was = startPageUsable();
  dataGateOpen_ = true;
  check(was);
}

void StartupMilestones::noteStartPageFilled() {
  const bool was = startPageUsable();
  startPageFilled_ = true;
  check(was);
}

void StartupMilestones::check(bool wasUsable) {
  if (!wasUsable && startPageUsable()) emit startPageBecameUsable();
}

}  // namespace pellbrook
