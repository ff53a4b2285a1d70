// bench/floor: every job of the performance budget beside its floor, measured
// interleaved in one run (median of several runs each), as a table of both
// sides and their ratio. Exits 1 when a ratio is above its limit (never in the
// quick mode, which only checks that every row still runs).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "floor_bank.h"
#include "floor_runner.h"
#include "utils/log_utils.h"

namespace floor_runner {

double timeMs(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps its order. An even count averages the two middle
// figures: 4, 1, 3, 2 gives 2.5. The empty case returns first because the indexing below needs at
// least one figure.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Blocks the caller, with separate waits for the start and for the end. A failure is thrown as
// JobFailed, which measure() turns into the error of the row that ran the tool.
QByteArray runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(30000)) throw JobFailed(("cannot start " + program).toStdString());
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    throw JobFailed(("timed out: " + program).toStdString());
  }
  // The exit code means something only after a normal exit, so a crash is tested for on its own.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    throw JobFailed((program + " " + arguments.join(' ') + " failed: " +
                     QString::fromLocal8Bit(process.readAllStandardError()).left(400))
                        .toStdString());
  }
  return process.readAllStandardOutput();
}

namespace {

// Gives the trimmed text after the first colon of the first matching line: "MemTotal: 16384000 kB"
// gives "16384000 kB". An unreadable file or no match gives an empty string, and a matching line
// without a colon comes back whole.
QString firstLineOf(const QString& path, const QString& prefix) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Files under /proc report no size: read them whole.
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(prefix)) return line.mid(line.indexOf(':') + 1).trimmed();
  }
  return {};
}

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

QString machine() {
  const QString cpu = firstLineOf(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
  const QString memory = firstLineOf(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
  // /proc/meminfo counts in kB, so two divisions by 1024 give GiB: 16384000 gives 15.625, printed
  // as 16. A missing line turns into 0.
  const double gib = memory.section(' ', 0, 0).toDouble() / (1024.0 * 1024.0);
  return QStringLiteral("%1, %2 threads, %3 GiB, %4")
      .arg(cpu.isEmpty() ? QSysInfo::currentCpuArchitecture() : cpu)
      .arg(std::thread::hardware_concurrency())
      .arg(gib, 0, 'f', 0)
      .arg(QSysInfo::prettyProductName());
}

QString figure(double value, const QString& unit) {
  // Larger figures get fewer decimals: 250.4 prints as 250, 12.34 as 12.3, 1.234 as 1.23 and
  // 0.1234 as 0.123. The choice is made before rounding, so 9.996 prints as 10.00.
  const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
  return QString::number(value, 'f', decimals) + QLatin1Char(' ') + unit;
}

// Keeps every thread of the process, and every thread or program they start,
// on the CPU the runner is on now, until it goes out of scope; then they may
// use the CPUs they could before.
class KeptToOneCpu {
 public:
  // Failure to read the mask or the CPU leaves applied_ false, and the row is then measured
  // unpinned instead of failing.
  KeptToOneCpu() {
    if (sched_getaffinity(0, sizeof former_, &former_) != 0) return;
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    applied_ = setForEveryThread(one);
  }
  ~KeptToOneCpu() {
    // The mask saved from the constructing thread goes to the whole process, with the task list
    // read again, so threads started in between are released too.
    if (applied_) setForEveryThread(former_);
  }
  KeptToOneCpu(const KeptToOneCpu&) = delete;
  KeptToOneCpu& operator=(const KeptToOneCpu&) = delete;

 private:
  // Linux keeps affinity per thread, so setting it for the caller alone would leave the other
  // running threads where they were. Returns true when at least one thread took the mask; a thread
  // that ended after the listing merely fails its call.
  static bool setForEveryThread(const cpu_set_t& cpus) {
    bool any = false;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
      // The call stands left of the ||, so it is made for each thread even after one has
      // succeeded.
      any = sched_setaffinity(static_cast<pid_t>(task.toInt()), sizeof cpus, &cpus) == 0 || any;
    }
    return any;
  }

  cpu_set_t former_{};
  bool applied_ = false;
};

// The figures count only when error is empty; after a failure both stay 0.
struct Result {
  double app = 0;
  double base = 0;
  QString error;
};

Result measure(const Row& row, const Settings& settings) {
  Result result;
  std::vector<double> app;
  std::vector<double> base;
  // Declared outside the try block so that the pin covers the warm-up and each run, and is lifted
  // on both ways out.
  std::optional<KeptToOneCpu> oneCpu;
  if (row.cpus == Cpus::One && !settings.anyCpu) oneCpu.emplace();
  try {
    if (!settings.quick) {  // warm caches and lazy set-up on both sides
      row.app();
      row.base();
    }
    for (int i = 0; i < settings.runs; ++i) {
      // Alternate the order so that a drift of the machine's load hits both sides alike.
      if (i % 2 == 0) {
        app.push_back(row.app());
        base.push_back(row.base());
      } else {
        base.push_back(row.base());
        app.push_back(row.app());
      }
    }
  } catch (const std::exception& e) {
    // Figures gathered before the failure are dropped, so a median never comes from fewer runs
    // than the table's heading states.
    result.error = QString::fromUtf8(e.what());
    return result;
  }
  result.app = median(app);
  result.base = median(base);
  return result;
}

}  // namespace
}  // namespace floor_runner

// Exit status 2 stands for a missing work folder or a failed row, even in quick mode, and outranks
// the 1 of a ratio over its limit.
int main(int argc, char** argv) {
  using namespace floor_runner;
  QCoreApplication app(argc, argv);
  pellbrook::LogUtils::setSinkForTesting([](const QString&) {});  // keep the table readable

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Each job of the app beside its floor, as a ratio."));
  parser.addHelpOption();
  const QCommandLineOption quickOption(QStringLiteral("quick"),
                                       QStringLiteral("Small sizes and one run: checks the runner, not the limits."));
  const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each side (default 5)."),
                                      QStringLiteral("N"));
  const QCommandLineOption onlyOption(QStringLiteral("only"),
                                      QStringLiteral("Only the rows whose key contains one of the comma-separated words."),
                                      QStringLiteral("KEYS"));
  const QCommandLineOption appOption(QStringLiteral("app"), QStringLiteral("The pellbrook executable."),
                                     QStringLiteral("PATH"), QStringLiteral(PELLBROOK_APP_PATH));
  const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("The bare window executable."),
                                      QStringLiteral("PATH"), QStringLiteral(PELLBROOK_BARE_WINDOW_PATH));
  const QCommandLineOption startPageOption(QStringLiteral("start-page"),
                                           QStringLiteral("The static start page executable."),
                                           QStringLiteral("PATH"), QStringLiteral(PELLBROOK_START_PAGE_COPY_PATH));
  const QCommandLineOption callsOption(
      QStringLiteral("calls"), QStringLiteral("Short jobs repeat exactly N times per run (for callgrind)."),
      QStringLiteral("N"));
  const QCommandLineOption questionsOption(QStringLiteral("questions"),
                                           QStringLiteral("Questions of the generated bank."), QStringLiteral("N"));
  const QCommandLineOption setOption(QStringLiteral("set"), QStringLiteral("Questions of the practice set."),
                                     QStringLiteral("N"));
  const QCommandLineOption anyCpuOption(
      QStringLiteral("any-cpu"),
      QStringLiteral("Let every row use any CPU (by default the rows whose two sides could land on CPUs of "
                     "different speed run on one)."));
  parser.addOptions({quickOption, runsOption, onlyOption, appOption, bareOption, startPageOption, callsOption,
                     questionsOption, setOption, anyCpuOption});
  parser.process(app);

  QTemporaryDir work(QDir::tempPath() + QStringLiteral("/pellbrook-floor-XXXXXX"));
  if (!work.isValid()) {
    std::fprintf(stderr, "floor: cannot make a temporary folder\n");
    return 2;
  }
  Settings settings;
  settings.quick = parser.isSet(quickOption);
  // The quick sizes are set first so that --runs, --questions and --set below can still override
  // them.
  if (settings.quick) {
    settings.runs = 1;
    settings.questions = 2000;
    settings.setSize = 200;
    settings.hashBytes = 8LL << 20;
    settings.settleMs = 300;
  }
  // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
  // figure.
  if (parser.isSet(runsOption)) settings.runs = std::max(1, parser.value(runsOption).toInt());
  settings.fixedCalls = parser.value(callsOption).toInt();
  settings.anyCpu = parser.isSet(anyCpuOption);
  if (parser.isSet(questionsOption)) settings.questions = std::max(100, parser.value(questionsOption).toInt());
  // Has to follow the line for --questions, whose result is the upper bound: --questions 500 --set
  // 2000 gives a set of 500.
  if (parser.isSet(setOption)) settings.setSize = std::clamp(parser.value(setOption).toInt(), 1, settings.questions);
  settings.appPath = parser.value(appOption);
  settings.barePath = parser.value(bareOption);
  settings.startPagePath = parser.value(startPageOption);
  settings.workFolder = work.path();

  std::vector<Row> rows;
  // The practice and review rows keep a pointer to settings, so it must outlive the rows and stay
  // put from here on. The order of this list is also the order of measuring and of the table.
  for (auto* make : {&startupRows, &bankRows, &practiceRows, &cryptoRows, &reviewRows}) {
    for (Row& row : make(settings)) rows.push_back(std::move(row));
  }
  if (parser.isSet(onlyOption)) {
    const QStringList keys = parser.value(onlyOption).split(',', Qt::SkipEmptyParts);
    // Matching is by case-sensitive substring: --only session keeps session, session-published and
    // session-memory. With no usable key, as when the value is a lone comma, the list ends up
    // empty.
    std::erase_if(rows, [&](const Row& row) {
      return std::none_of(keys.begin(), keys.end(), [&](const QString& k) { return row.name.contains(k); });
    });
  }

  const QString loadBefore = loadAverage();
  std::vector<Result> results;
  for (const Row& row : rows) {
    std::fprintf(stderr, "floor: %s ...\n", qPrintable(row.name));
    results.push_back(measure(row, settings));
  }

  QStringList oneCpuRows;
  for (const Row& row : rows) {
    // Repeats the condition in measure(); the two must change together or the heading names the
    // wrong rows.
    if (row.cpus == Cpus::One && !settings.anyCpu) oneCpuRows << row.name;
  }
  const QString cpus = oneCpuRows.isEmpty() ? QStringLiteral("every row on any CPU")
                                            : QStringLiteral("on one CPU: ") + oneCpuRows.join(QStringLiteral(", "));
  // The temporaries behind qPrintable live until the end of the full call, so their pointers may
  // be passed here but not stored. The second load average is read here, after the last run.
  std::printf("%s, %s; load average %s before, %s after; %d run%s each; %s%s\n\n",
              qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
              qPrintable(machine()), qPrintable(loadBefore), qPrintable(loadAverage()), settings.runs,
              settings.runs == 1 ? "" : "s", qPrintable(cpus), settings.quick ? " (quick mode: limits not checked)" : "");
  std::printf("| job | app | floor | ratio | limit | |\n|---|--:|--:|--:|--:|---|\n");
  bool over = false;
  bool failed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const Result& r = results[i];
    const bool limited = row.limit > 0;
    const QString limit = limited ? QString::number(row.limit, 'f', 2) + QStringLiteral("×") : QStringLiteral("—");
    if (!r.error.isEmpty()) {
      failed = true;
      std::printf("| %s | failed: %s | %s | | %s | |\n", qPrintable(row.job), qPrintable(r.error),
                  qPrintable(row.floor), qPrintable(limit));
      continue;
    }
    // Guards the division against a floor of 0. For example, 12 ms over 8 ms gives 1.50, which
    // still meets a limit of 1.5 since only a larger ratio counts as over.
    const double ratio = r.base > 0 ? r.app / r.base : 0;
    const bool ok = !limited || ratio <= row.limit;
    over = over || !ok;
    std::printf("| %s | %s | %s: %s | %.2f× | %s | %s |\n", qPrintable(row.job), qPrintable(figure(r.app, row.unit)),
                qPrintable(row.floor), qPrintable(figure(r.base, row.unit)), ratio, qPrintable(limit),
                !limited ? "figure" : ok ? "ok" : "over");
  }
  std::fflush(stdout);
  releaseBank();
  if (failed) return 2;
  if (over && !settings.quick) return 1;
  return 0;
}
