/*
 * Starts the running test program a second time as a child process and reports how it ended, how
 * many steps it counted and what it printed. The job's name, folder, count file and kill step
 * reach the child as environment variables; there the name is looked up in a registry filled
 * during static initialisation, and the job's result becomes the exit code. A loop on top repeats
 * this with a rising kill step until one run survives.
 */
#include "support/kill_at_step/kill_at_step.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace pellbrook::test {

HelperRun runHelper(const QString& job, const QString& folder, const QProcessEnvironment& environment,
                    std::optional<int> killAtStep) {
  QTemporaryDir scratch;
  const QString countFile = scratch.filePath(QStringLiteral("steps"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : environment.keys()) env.insert(key, environment.value(key));
  // Inserted after the caller's entries, so these values win over entries of the same name in
  // `environment`.
  env.insert(QStringLiteral("PELLBROOK_HELPER"), job);
  env.insert(QStringLiteral("PELLBROOK_HELPER_FOLDER"), folder);
  env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELLBROOK_KILL_AT_STEP_LIBRARY));
  env.insert(QStringLiteral("PELLBROOK_KILL_FOLDER"), folder);
  env.insert(QStringLiteral("PELLBROOK_KILL_COUNT"), countFile);
  if (killAtStep) env.insert(QStringLiteral("PELLBROOK_KILL_AT_STEP"), QString::number(*killAtStep));

  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // QProcess emits no finished signal when the program can't be started; without this the loop
  // would turn until the 60-second timer.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) loop.quit();
  });
  // With `loop` as its context the timer is dropped together with the loop, so a leftover one
  // can't end a later run.
  QTimer::singleShot(std::chrono::seconds(60), &loop, &QEventLoop::quit);
  process.start(QCoreApplication::applicationFilePath(), {});
  loop.exec();
  HelperRun run;
  // Still running here means the timer ended the loop. The kill below makes `killed` true as well,
  // so the recorded failure is what marks a hang.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "the helper did not finish";
  }
  run.output = QString::fromUtf8(process.readAll());
  run.killed = process.exitStatus() == QProcess::CrashExit;
  run.exitCode = process.exitCode();
  QFile count(countFile);
  if (count.open(QIODevice::ReadOnly)) run.steps = count.readAll().trimmed().toInt();
  return run;
}

namespace {

// Built on first call, so registrations from static objects work whatever order their files are
// initialised in.
std::map<std::string, HelperJob>& helperJobs() {
  static std::map<std::string, HelperJob> jobs;
  return jobs;
}

}  // namespace

bool registerHelperJob(const char* name, HelperJob job) {
  helperJobs()[name] = std::move(job);
  return true;
}

void runHelperJobIfAsked() {
  const QByteArray name = qgetenv("PELLBROOK_HELPER");
  if (name.isEmpty()) return;
  const auto found = helperJobs().find(name.toStdString());
  // Exit code 2 stands for an unknown job name, 1 for a std::exception out of the job; any other
  // code is the job's own.
  int code = 2;
  if (found == helperJobs().end()) {
    std::fprintf(stderr, "no helper job named %s\n", name.constData());
  } else {
    try {
      code = found->second();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "helper job %s: %s\n", name.constData(), e.what());
      code = 1;
    }
  }
  // _Exit flushes no stdio buffers, so output still held there would never reach the parent's
  // pipe.
  std::fflush(nullptr);
  // Nothing of the job's process outlives it: no teardown of what it left.
  std::_Exit(code);
}

QString helperFolder() { return qEnvironmentVariable("PELLBROOK_HELPER_FOLDER"); }

int killAtEveryStep(const QString& job, const std::function<QString()>& setup,
                    const std::function<QProcessEnvironment()>& environment,
                    const std::function<void(const QString& folder, int step)>& check) {
  // A job of 3 steps is killed at 1, 2 and 3, survives with 4 and gives 3. The last value tried is
  // 499, so a job may have at most 498 steps.
  for (int step = 1; step < 500; ++step) {
    const QString folder = setup();
    const HelperRun run = runHelper(job, folder, environment(), step);
    if (!run.killed) {
      EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
      return step - 1;
    }
    SCOPED_TRACE("killed at step " + std::to_string(step));
    check(folder, step);
    // Stops at the first step that leaves a failure; the result is then that step, not the job's
    // length. A failure recorded earlier in the same test also stops it after one step.
    if (::testing::Test::HasFailure()) return step;
  }
  ADD_FAILURE() << "the job never ran to its end";
  return 0;
}

}  // namespace pellbrook::test
