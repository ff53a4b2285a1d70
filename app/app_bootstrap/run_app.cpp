#include "app_bootstrap/run_app.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSslSocket>
#include <QThreadPool>

#include <future>

#include <QCoro/QCoroTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app_bootstrap/startup_host.h"
#include "core/async/launch.h"
#include "core/json/json_input.h"
#include "core/platform/desktop_platform.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/startup_milestones.h"
#include "core/platform/startup_report.h"
#include "core/platform/web_view/windows_web_view_impl.h"
#include "data/storage/sqlite_provider.h"
#include "data/sqlite/sqlite_connection.h"
#include "ui/theme/app_theme.h"
#include "utils/log_utils.h"

namespace pellbrook {

namespace {

// Every thread that allocates gets a glibc arena of its own: the QML loader,
// the renderer, the database, the pool's threads and the network threads.
// Start-up frees most of what it allocates on them, and each arena keeps its
// own partly used pages, even after malloc_trim. Two arenas shared by all
// threads keep far fewer. (A fixed threshold for separately mapped blocks
// would save a little more, but costs the first frame some 50 ms of mapping
// and unmapping.) This must run before the first thread starts.
void shareFewerHeapArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace

void setAppIdentity() {
  QGuiApplication::setOrganizationName(QStringLiteral("Ambervale"));
  QGuiApplication::setApplicationName(QStringLiteral("Pellbrook"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("青岚题库"));
  // The desktop entry's name (Wayland's app id); on X11 the window's class is
  // the application name, which the entry names as StartupWMClass.
  QGuiApplication::setDesktopFileName(QStringLiteral("tech.ambervale.pellbrook"));
  QQuickStyle::setStyle(QStringLiteral("Material"));
}

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, StartupHost& host) {
  engine.load(QUrl(QStringLiteral("qrc:/Pellbrook/app_bootstrap/Main.qml")));
  auto* window = engine.rootObjects().isEmpty()
                     ? nullptr
                     : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (!window) return nullptr;
  OneShot<bool> firstFrame;
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [firstFrame]() mutable { firstFrame.complete(true); },
                   Qt::SingleShotConnection);
  host.setFirstFrame(firstFrame);
  // From now on "after the next frame" means after the window has drawn it.
  host.setFrameScheduler(windowFrameScheduler(window));
  return window;
}

int runPellbrookApp(int argc, char** argv) {
  shareFewerHeapArenas();
  growSqlitePageCachesOnDemand();
  // The first frame draws in the default theme's colours, which take tens of
  // milliseconds to work out: that runs beside Qt's own start-up.
  const auto themeColors = std::async(std::launch::async, prepareDefaultThemeColors);
  QGuiApplication app(argc, argv);
  setAppIdentity();

  // --screenshot FILE: save the window after --screenshot-delay ms and quit
  // (documentation and visual checks under a virtual display).
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                            QStringLiteral("Save a screenshot to FILE and quit."),
                                            QStringLiteral("FILE"));
  const QCommandLineOption delayOption(QStringLiteral("screenshot-delay"),
                                       QStringLiteral("Milliseconds before the screenshot."),
                                       QStringLiteral("MS"), QStringLiteral("1500"));
  // Development aids for screenshots and checks of single pages.
  const QCommandLineOption holdPreparationOption(
      QStringLiteral("hold-data-preparation"),
      QStringLiteral("Keep the question bank preparing for MS milliseconds (the progress card stays up)."),
      QStringLiteral("MS"));
  const QCommandLineOption routeOption(QStringLiteral("route"),
                                       QStringLiteral("Push LOCATION once the app is up."), QStringLiteral("LOCATION"));
  const QCommandLineOption routeExtraOption(QStringLiteral("route-extra"),
                                            QStringLiteral("The JSON object passed as extra with --route."),
                                            QStringLiteral("JSON"));
  const QCommandLineOption windowSizeOption(QStringLiteral("window-size"),
                                            QStringLiteral("Open the window WIDTHxHEIGHT pixels large."),
                                            QStringLiteral("WIDTHxHEIGHT"));
  // For the start-up benchmarks: timestamps of the first frame and of the
  // first frame of a usable start page on stdout.
  const QCommandLineOption reportStartupOption(QStringLiteral("report-startup"),
                                               QStringLiteral("Print when the first frames are shown."));
  parser.addOptions({screenshotOption, delayOption, holdPreparationOption, routeOption, routeExtraOption,
                     windowSizeOption, reportStartupOption});
  parser.process(app);

  // The update check right after the first frame needs TLS. Its set-up (the
  // backend plugin, OpenSSL's initialisation) runs meanwhile on a worker
  // thread instead of holding up the UI thread then.
  QThreadPool::globalInstance()->start([] { QSslSocket::supportsSsl(); });

  std::vector<state::Override> overrides;
  if (parser.isSet(holdPreparationOption)) {
    const std::chrono::milliseconds hold(parser.value(holdPreparationOption).toInt());
    overrides.push_back(sqliteProvider.overrideWith([hold](state::Ref& ref) -> QCoro::Task<DatabaseHandle> {
      const auto wait = hold;
      auto sleeping = QCoro::sleepFor(wait);
      co_await std::move(sleeping);
      auto opening = openQuestionDatabaseProvider(ref);
      co_return co_await std::move(opening);
    }));
  }

  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  // The host must exist before QML first asks for the singleton.
  StartupHost host(StartupSteps::defaults(), eventLoopFrameScheduler(), std::move(overrides));
  StartupHost::setInstance(&host);
  if (parser.isSet(routeOption)) {
    const QString location = parser.value(routeOption);
    const QByteArray extraText = parser.value(routeExtraOption).toUtf8();
    // Bounded like every outside text; the value itself is built by Qt, once it passed.
    constexpr JsonLimits kRouteArguments{64u << 10, json_limits::kMaxDepth};
    QVariant extra;
    if (tryParseJson(std::string_view(extraText.constData(), std::size_t(extraText.size())), kRouteArguments)) {
      extra = QJsonDocument::fromJson(extraText).toVariant();
    } else if (!extraText.isEmpty()) {
      qWarning("--route-extra is not JSON within limits; the route opens without it");
    }
    QObject::connect(&host, &StartupHost::bootstrapChanged, &host, [&host, location, extra] {
      if (host.bootstrap() && host.bootstrap()->router()) host.bootstrap()->router()->push(location, extra);
    }, Qt::SingleShotConnection);
  }

  QQuickWindow* window = loadMainWindow(engine, host);
  if (!window) {
    LogUtils::log(QStringLiteral("❌ 主窗口创建失败"));
    return 1;
  }
  // The app's own QML (the shell and the start page) is read and its types
  // loaded on the engine's loader thread while the window shows its first
  // frame; otherwise that starts only once the start-up has succeeded.
  auto appTypes = std::make_unique<QQmlComponent>(
      &engine, QUrl(QStringLiteral("qrc:/Pellbrook/app_bootstrap/AppGenerations.qml")), QQmlComponent::Asynchronous);
  if (parser.isSet(reportStartupOption)) reportStartupFrames(window);
  DesktopWindowOptions windowOptions;
  if (parser.isSet(windowSizeOption)) {
    const QStringList parts = parser.value(windowSizeOption).split(QLatin1Char('x'));
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    if (size.width() > 0 && size.height() > 0) windowOptions.size = size.expandedTo(windowOptions.minimumSize);
  }
  initDesktopWindow(window, windowOptions);
  launch(host.prepareApplication(), QStringLiteral("应用启动"));
  // Start-up builds QML it never shows again (the placeholder, the gates'
  // cards) and frees much of what it allocates (QML type loading, the database
  // preparation, the first frames' buffers on several threads), and glibc keeps
  // the freed pages of its arenas. Once the start page has settled, the unused
  // components' type data goes, the renderer drops the pipelines and shaders
  // that only the start-up's frames used (the next frame makes again what it
  // draws), and the freed pages go back to the system.
  QObject::connect(&StartupMilestones::instance(), &StartupMilestones::startPageBecameUsable, &app,
                   [&app, &engine, &appTypes, window] {
    appTypes.reset();
    QTimer::singleShot(1000, &app, [&engine, window] {
      engine.collectGarbage();
      engine.trimComponentCache();
      window->releaseResources();
#if defined(__GLIBC__)
      malloc_trim(0);
#endif
    });
  }, Qt::SingleShotConnection);

  if (parser.isSet(screenshotOption)) {
    const QString file = parser.value(screenshotOption);
    QTimer::singleShot(parser.value(delayOption).toInt(), window, [window, file] {
      const bool saved = window->grabWindow().save(file);
      LogUtils::log(saved ? QStringLiteral("📸 截图已保存: ") + file : QStringLiteral("❌ 截图保存失败: ") + file);
      QGuiApplication::exit(saved ? 0 : 1);
    });
  }

  const int code = app.exec();
  // Web views go while the QML engine that made them still exists.
  WindowsWebViewImpl::reset();
  StartupHost::setInstance(nullptr);
  return code;
}

}  // namespace pellbrook
