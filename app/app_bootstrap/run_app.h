#pragma once

namespace pellbrook {
// The entry routine: binds Qt, installs the page-build error view, sets up the
// desktop window and runs the start-up host. Returns the process exit code.
int runPellbrookApp(int argc, char** argv);
}  // namespace pellbrook
