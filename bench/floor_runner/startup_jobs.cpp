// Start-up and idle memory: the app started as a process, beside a bare Qt
// Quick Controls window or a static copy of the start page started the same
// way (same Qt, same platform plugin, same environment). All print
// "pellbrook-startup <what> <monotonic ns>".
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <memory>

#include "core/platform/startup_report.h"
#include "floor_runner.h"

namespace floor_runner {
namespace {

// Proportional set size (shared pages split between the processes that map
// them) where the kernel gives it, else the resident set; in MB.
double memoryOf(qint64 pid) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  const QString field = rollup.exists() ? QStringLiteral("Pss:") : QStringLiteral("VmRSS:");
  QFile file(rollup.exists() ? rollup.fileName() : QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) throw JobFailed("cannot read the memory of the process");
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QString text = QString::fromLatin1(line);
    if (text.startsWith(field)) return text.mid(field.size()).trimmed().section(' ', 0, 0).toDouble() / 1024.0;
  }
  throw JobFailed("no memory figure for the process");
}

struct Launch {
  QString program;
  QStringList arguments;
  QString dataFolder;  // LOCALAPPDATA of the process
};

// Starts the program, waits for its line `mark`, then `settleMs` more, and
// gives the milliseconds from the start to the mark and the memory at the end.
struct Outcome {
  double ms = 0;
  double megabytes = 0;
};

Outcome launchUntil(const Settings& settings, const Launch& launch, const char* mark, int settleMs) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LOCALAPPDATA"), launch.dataFolder);
  // Nothing outside the work folder: no legacy databases, no settings of the user.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = settings.workFolder + QStringLiteral("/xdg/") + QString::fromLatin1(name);
    QDir().mkpath(folder);
    env.insert(QString::fromLatin1(name), folder);
  }
  // No network: a closed port answers at once.
  env.insert(QStringLiteral("PELLBROOK_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9/qlv4"));
  process.setProcessEnvironment(env);
  process.setStandardErrorFile(QProcess::nullDevice());

  const QByteArray wanted = QByteArrayLiteral("pellbrook-startup ") + mark + ' ';
  QEventLoop loop;
  QByteArray buffer;
  qint64 markNs = 0;
  QString failure;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
    buffer += process.readAllStandardOutput();
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const QByteArray line = buffer.left(end);
      buffer.remove(0, end + 1);
      if (!markNs && line.startsWith(wanted)) {
        markNs = line.mid(wanted.size()).trimmed().toLongLong();
        if (settleMs > 0) {
          QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
        } else {
          loop.quit();
        }
      }
    }
  });
  QObject::connect(&process, &QProcess::finished, &loop, [&] {
    if (!markNs) failure = QStringLiteral("%1 ended before \"%2\"").arg(launch.program, QLatin1String(mark));
    loop.quit();
  });
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
    failure = QStringLiteral("no \"%1\" from %2 within 120 s").arg(QLatin1String(mark), launch.program);
    loop.quit();
  });
  timeout.start(120000);

  const qint64 startNs = pellbrook::monotonicNs();
  process.start(launch.program, launch.arguments);
  loop.exec();
  Outcome outcome;
  if (failure.isEmpty() && process.state() == QProcess::Running) {
    outcome.ms = double(markNs - startNs) / 1e6;
    outcome.megabytes = memoryOf(process.processId());
  } else if (failure.isEmpty()) {
    failure = QStringLiteral("%1 ended early").arg(launch.program);
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  if (!failure.isEmpty()) throw JobFailed(failure.toStdString());
  return outcome;
}

// A data folder with nothing in it but the accepted privacy agreement.
QString freshDataFolder(const Settings& settings, const QString& name) {
  const QString root = settings.workFolder + QLatin1Char('/') + name;
  QDir(root).removeRecursively();
  const QString folder = root + QStringLiteral("/Ambervale/Pellbrook");
  QDir().mkpath(folder);
  QFile preferences(folder + QStringLiteral("/preferences.ini"));
  if (!preferences.open(QIODevice::WriteOnly)) throw JobFailed("cannot write the preferences");
  preferences.write("[General]\nprivacy_agreement_accepted=b:true\n");
  return root;
}

struct Startup {
  const Settings& settings;
  QString prepared;  // a data folder after one full first start
  int firstStarts = 0;

  explicit Startup(const Settings& s) : settings(s) {}

  Launch app(const QString& folder) const {
    return {settings.appPath, {QStringLiteral("--report-startup")}, folder};
  }
  Launch bare() const { return {settings.barePath, {}, settings.workFolder + QStringLiteral("/bare")}; }
  Launch startPage() const {
    return {settings.startPagePath, {}, settings.workFolder + QStringLiteral("/start-page")};
  }
  // Memory after the start page has shown and settled.
  double appMemory() {
    return launchUntil(settings, app(preparedFolder()), "start-page", settings.settleMs).megabytes;
  }

  const QString& preparedFolder() {
    if (prepared.isEmpty()) {
      const QString folder = freshDataFolder(settings, QStringLiteral("prepared"));
      launchUntil(settings, app(folder), "start-page", 0);
      prepared = folder;
    }
    return prepared;
  }
};

}  // namespace

std::vector<Row> startupRows(const Settings& settings) {
  auto startup = std::make_shared<Startup>(settings);
  std::vector<Row> rows;
  rows.push_back({QStringLiteral("first-frame"),
                  QStringLiteral("start to first frame of the main window (prepared data folder)"),
                  QStringLiteral("bare Qt Quick Controls window"), QStringLiteral("ms"), 1.2,
                  [startup] { return launchUntil(startup->settings, startup->app(startup->preparedFolder()), "first-frame", 0).ms; },
                  [startup] { return launchUntil(startup->settings, startup->bare(), "first-frame", 0).ms; }});
  rows.push_back({QStringLiteral("first-start"),
                  QStringLiteral("first start, empty data folder, to a usable start page (privacy accepted)"),
                  QStringLiteral("the bare window's first frame"), QStringLiteral("ms"), 1.5,
                  [startup] {
                    const QString folder =
                        freshDataFolder(startup->settings, QStringLiteral("first-%1").arg(++startup->firstStarts));
                    const double ms = launchUntil(startup->settings, startup->app(folder), "start-page", 0).ms;
                    QDir(folder).removeRecursively();
                    return ms;
                  },
                  [startup] { return launchUntil(startup->settings, startup->bare(), "first-frame", 0).ms; }});
  // The start page draws text in three fonts; the bare window draws none, so
  // its ratio is only a figure.
  rows.push_back({QStringLiteral("idle-memory"),
                  QStringLiteral("idle memory (PSS) on the start page, no web page opened"),
                  QStringLiteral("a static copy of the start page"), QStringLiteral("MB"), 1.15,
                  [startup] { return startup->appMemory(); },
                  [startup] {
                    return launchUntil(startup->settings, startup->startPage(), "first-frame",
                                       startup->settings.settleMs)
                        .megabytes;
                  }});
  rows.push_back({QStringLiteral("memory-bare"),
                  QStringLiteral("the same idle memory, beside a window that draws nothing"),
                  QStringLiteral("the bare window"), QStringLiteral("MB"), 0,
                  [startup] { return startup->appMemory(); },
                  [startup] {
                    return launchUntil(startup->settings, startup->bare(), "first-frame", startup->settings.settleMs)
                        .megabytes;
                  }});
  return rows;
}

}  // namespace floor_runner
