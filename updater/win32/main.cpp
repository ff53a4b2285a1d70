// pellbrook_updater.exe: no window of its own; the modes report through the
// status file in the job folder.
#include <windows.h>

#include "command_line_arguments.h"
#include "update_modes.h"
#include "updater_main.h"
#include "win32_update_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace pellbrook::updater;
  restrictLibrarySearchToSystemFolder();
  Win32UpdatePlatform platform;
  return updaterMain(processCommandLineArguments(), updaterModesFor(platform));
}
