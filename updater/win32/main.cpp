// pellbrook_updater.exe: no window of its own; the modes report through the
// status file in the job folder.
#include <windows.h>

#include "command_line_arguments.h"
#include "self_test.h"
#include "updater_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace pellbrook::updater;
  UpdaterModes modes;
  modes.selfTest = runRollbackSelfTest;
  return updaterMain(processCommandLineArguments(), modes);
}
