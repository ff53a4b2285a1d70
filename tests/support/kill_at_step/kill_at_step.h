#pragma once

// Runs this test program again as a helper that does one job on the files of
// a folder, killed (SIGKILL) at a chosen step of that job: every call that
// changes a file under the folder is a step (tests/support/kill_at_step/
// kill_at_step.c, preloaded). A test file registers its jobs by name
// (registerHelperJob); the test program's main runs the one named by the
// environment variable PELLBROOK_HELPER instead of the tests.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pellbrook::test {

struct HelperRun {
  bool killed = false;  // stopped at the chosen step
  int exitCode = 0;
  int steps = 0;        // steps taken when it ran to its end
  QString output;
};

// Runs the helper job `job` with `environment` added; `killAtStep` none: to its end.
// The event loop keeps turning while it runs (servers of the test answer it).
HelperRun runHelper(const QString& job, const QString& folder, const QProcessEnvironment& environment,
                    std::optional<int> killAtStep);

// A helper job: its exit code. Registered while static objects are built
// (`const bool registered = registerHelperJob(...)`), run from main once they
// all exist.
using HelperJob = std::function<int()>;
bool registerHelperJob(const char* name, HelperJob job);
// In main, before anything else: when this process was started as a helper,
// runs its job and ends the process with the job's code.
void runHelperJobIfAsked();
// The folder a helper works on.
QString helperFolder();

// For each step in turn until the job runs to its end: `setup` a fresh
// state, run the job killed at that step, `check` what is left. Returns the
// number of steps the job has.
int killAtEveryStep(const QString& job, const std::function<QString()>& setup,
                    const std::function<QProcessEnvironment()>& environment,
                    const std::function<void(const QString& folder, int step)>& check);

}  // namespace pellbrook::test
