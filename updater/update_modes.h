#pragma once
// The three modes of the program over one platform.
#include "update_platform.h"
#include "updater_main.h"

namespace pellbrook::updater {

UpdaterModes updaterModesFor(UpdatePlatform& platform);

}  // namespace pellbrook::updater
