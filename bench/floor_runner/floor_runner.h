#pragma once

// The floor runner: each job of the app measured beside its floor (the least
// the same work can cost on this machine) in the same run, interleaved.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "../task_wait.h"

#include <QCoro/QCoroTask>

namespace floor_runner {

// How much work the runner does: the full run measures the budget's sizes;
// the quick run (CI) shrinks them to check that every row still works.
struct Settings {
  bool quick = false;
  int runs = 5;
  int questions = 50000;     // size of the generated bank
  int setSize = 2000;        // questions of the practice set
  qint64 hashBytes = 256LL << 20;
  int settleMs = 3000;       // idle time before memory is read
  QString appPath;           // the pellbrook executable
  QString barePath;          // the bare Qt Quick Controls window
  QString startPagePath;     // the static copy of the start page
  QString workFolder;        // temporary files (removed at the end)
  int fixedCalls = 0;        // when set, short jobs repeat exactly this often (for callgrind)
  bool anyCpu = false;       // let every row's threads roam over the CPUs
};

// Where a row's threads run while it is measured. The vCPUs of a VM can differ
// in speed by well over a third, and the scheduler puts each thread on
// whichever is free: a row whose app side hands its reads to the database
// thread, or whose floor is another program (openssl), then compares two CPUs,
// not two programs. On one CPU both sides run on the same core (a program the
// row starts inherits it) and the thread hops still count. The start-up rows
// launch whole programs with threads of their own and keep to Any.
enum class Cpus { Any, One };

// One row of the table: the app's job and its floor, each a function that
// runs once and returns its figure (milliseconds, or megabytes for memory).
// A row without a limit (0) is a figure for comparison, never over.
struct Row {
  QString name;       // short key for --only
  QString job;        // what the app does
  QString floor;      // what the floor does
  QString unit;       // "ms", "µs" or "MB"
  double limit = 1.0;
  std::function<double()> app;
  std::function<double()> base;
  Cpus cpus = Cpus::Any;
};

class JobFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The rows of each area; their shared data is made on first use.
std::vector<Row> startupRows(const Settings& settings);
std::vector<Row> bankRows(const Settings& settings);
std::vector<Row> practiceRows(const Settings& settings);
std::vector<Row> cryptoRows(const Settings& settings);
std::vector<Row> reviewRows(const Settings& settings);

// Wall-clock milliseconds of one call.
double timeMs(const std::function<void()>& work);
// The median of a list of figures.
double median(std::vector<double> values);

using bench_support::wait;

// Runs a program to its end; fails the job on a non-zero exit. Returns stdout.
QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs = 600000);

}  // namespace floor_runner
