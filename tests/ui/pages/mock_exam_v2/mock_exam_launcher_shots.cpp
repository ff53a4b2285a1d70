// Saves PNGs of the mock-exam launcher against the dev server: the papers,
// the user's hosted exams, the address of another user, the launcher closed
// after an account change, new exams switched off, and the dev server's exam
// page opened from the launcher; in the "Default" and "夜间" themes at 900 × 600
// and 1920 × 1080. Run under a virtual display with the web engine trusting
// the test certificate, as scripts/screenshots.sh does (QT_QPA_PLATFORM=xcb,
// QT_QUICK_BACKEND=software, QTWEBENGINE_CHROMIUM_FLAGS with
// --ignore-certificate-errors-spki-list=<tools/api_server_kit/test_tls/spki_pin.txt>):
//   build/tests/mock_exam_launcher_shots /tmp/mock_exam_launcher_shots
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtQml/QQmlExtensionPlugin>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "api_server_kit/test_tls.h"
#include "core/async/clock.h"
#include "core/platform/app_lifecycle.h"
#include "data/api/api_client.h"
#include "data/areas/mock_exam/mock_exam_launcher.h"
#include "data/areas/mock_exam/mock_exam_page_probe.h"
#include "data/storage/subject_providers.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "data/session/user_session_analytics.h"
#include "support/shot_dev_server.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/home/home_entries.h"
#include "ui/pages/mock_exam_v2/mock_exam_launcher_page_model.h"
#include "ui/pages/mock_exam_v2/mock_exam_web_view_model.h"

// The QML module is a static plugin, so it has to be referenced here for the linker to keep it and
// for the pages to be found.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// Goes into both the current subject and the address, which have to agree for the launcher to
// open.
const QString kShotSubject = QStringLiteral("sub-rs");

// One dev server with a member signed in through the app's own services.
struct ShotServer {
  // Filled by the server's log callback and read by printedCode(). Declared ahead of the server,
  // so it is destroyed after it and a late line still has somewhere to go.
  QStringList console;
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<SettableAppLifecycle> lifecycle = std::make_shared<SettableAppLifecycle>();
  std::shared_ptr<state::Container> container;
  QString userId;

  // Searches from the newest line back, so the last code sent to a number wins. A line ending in
  // "验证码 13700006101 register: 123456" gives "123456", with or without the trailing arrows; no
  // match gives an empty string.
  QString printedCode(const QString& phone) const {
    const QRegularExpression pattern(QStringLiteral("验证码 %1 register: (\\d{6})(?: <<<)?$").arg(phone));
    for (auto it = console.crbegin(); it != console.crend(); ++it) {
      const auto match = pattern.match(*it);
      if (match.hasMatch()) return match.captured(1);
    }
    return {};
  }

  // Registers `phone` on the server and signs it in; false when that fails.
  bool signIn(const QString& phone) {
    ApiClient::Options clientOptions;
    clientOptions.baseUrl = server->baseUrl();
    ApiClient client(clientOptions);
    Json send = Json::object();
    send["Target"] = phone.toStdString();
    send["Type"] = "sms";
    send["Scene"] = "register";
    // Waits for the reply, so the code has been logged by the time the registration form asks
    // printedCode() for it.
    test::waitFor(client.post(QStringLiteral("/v1/auth/code/send"), send));
    Json form = Json::object();
    form["Phone"] = phone.toStdString();
    form["Password"] = "launcher-61";
    form["NickName"] = "小岚";
    form["Code"] = printedCode(phone).toStdString();
    test::waitFor(client.post(QStringLiteral("/v1/auth/register"), form));
    // The login goes through the container's own notifier, so tokens and user state are set just
    // as the launcher will read them. Its state afterwards, not the replies of the two posts,
    // decides the result.
    auto user = container->read(currentUserProvider);
    test::waitFor(user->login(phone, QStringLiteral("launcher-61")));
    if (!user->state()) return false;
    userId = user->state()->id;
    return true;
  }

  // Starts the server and builds a container bound to it; signIn() needs both. Returns false when
  // the settings file cannot be written or the server does not come up.
  bool start(const QString& dataDir, bool newExams) {
    if (!newExams) {
      QDir().mkpath(dataDir);
      // Written before the server starts on this directory. The file is closed at the end of the
      // block, so its content is on disk by then.
      QFile file(QDir(dataDir).filePath(QStringLiteral("mock_exam_v2.json")));
      if (!file.open(QIODevice::WriteOnly) || file.write(R"({"newExamsEnabled": false})") < 0) return false;
    }
    devserver::DevServer::Options options;
    options.dataDir = dataDir;
    options.tlsPort = 0;
    // The callback keeps a pointer to this object, so a ShotServer must stay where it is once it
    // has been started.
    options.log = [this](const QString& line) { console << line; };
    server = test::startShotDevServer(options);
    if (!server) return false;
    // Copied into the provider lambdas below, which live on in the container after start() has
    // returned.
    const QString base = server->baseUrl();
    const QString entry =
        QStringLiteral("https://127.0.0.1:%1/web-unified/mock-exam/index.html").arg(server->tlsPort());
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        currentUserProvider.overrideWith([](state::Ref& ref) {
          // Only the analytics are replaced by a silent version; the other collaborators stay the
          // app's own, so the sign-in takes its real path.
          auto collaborators = CurrentUserNotifier::Collaborators::defaults();
          collaborators.analytics = std::make_shared<SilentUserSessionAnalytics>();
          return std::make_shared<CurrentUserNotifier>(ref.shared(), collaborators);
        }),
        state::overrideWithValue(appLifecycleProvider, std::shared_ptr<AppLifecycle>(lifecycle)),
        currentSubjectProvider.overrideWith([](state::Ref&) {
          return std::make_shared<CurrentSubjectNotifier>(Subject{kShotSubject, QStringLiteral("中级 软件设计师"), 1});
        }),
        mockExamRouteApiProvider.overrideWith(
            [base](state::Ref&) { return MockExamApiFactory([base] { return createMockExamApi(base); }); }),
        // Qt's network stack trusts the test certificate as a CA, as a development build does.
        mockExamRouteProbeProvider.overrideWith([](state::Ref&) {
          return MockExamPageProbe([](QString url, MockExamCancellation cancellation) {
            return mockExamPageAvailable(std::move(url), std::move(cancellation), {},
                                         {apiserver::testTlsConfiguration().localCertificate()});
          });
        }),
        state::overrideWithValue(mockExamRouteEntryProvider, entry)});
    return true;
  }
};

// One picture of the launcher. An empty act leaves the page as it opens, and ready tells when the
// state to be pictured has been reached.
struct LauncherShot {
  const char* name;
  bool otherUser;  // the address names someone else
  std::function<void(ShotServer&, MockExamLauncherPageModel&)> act;
  std::function<bool(MockExamLauncherPageModel&)> ready;
};

// The stage alone is not enough, since it stays at papers while another kind is being loaded.
bool listed(MockExamLauncherPageModel& m) { return m.stage() == QLatin1String("papers") && !m.loading(); }

}  // namespace

// Takes the exam page first, then the launcher's states, then the launcher of a second server. A
// failed picture is counted and the run goes on, while a missing server, sign-in or paper ends it
// at once.
int main(int argc, char** argv) {
  // Chromium cannot sandbox itself as root (containers, CI).
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Qt requires this call before the application object is created. The sandbox variable is set
  // even earlier so that the engine sees it when it starts.
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("mock_exam_launcher_shots"));
  test::ShotScratch scratch;
  // Keeps page transitions from being caught halfway in a picture.
  PageTransitions::instance().setReducedMotion(true);

  int failures = 0;

  // The launcher of `s` for each shot, in every look and size.
  const auto launcherShots = [&](ShotServer& s, const std::vector<LauncherShot>& shots) {
    test::forEachLookAndSize([&](const test::ShotLook& look, const QSize& size) {
      for (const LauncherShot& shot : shots) {
        const QString url = legacyMockExamAddress(kShotSubject, shot.otherUser ? QStringLiteral("someone") : s.userId,
                                                  AppClock::get().nowMs());
        // Each picture gets its own router and launcher, so nothing chosen for one shot carries
        // over to the next.
        AppRouter router(buildRouteTable());
        router.push(QStringLiteral("/profile/settings"));
        PageScope scope{s.container, &router};
        // Declared after the router and the scope, so the window and its page are destroyed before
        // the objects they refer to.
        test::ShotPageWindow window(scope, size, QStringLiteral("MockExamRoute"),
                                    QStringLiteral("router: shotRouter; arguments: ({url: shotUrl, title: \"模拟机考\"})"),
                                    {{QStringLiteral("shotUrl"), url},
                                     {QStringLiteral("shotRouter"), QVariant::fromValue(&router)}});
        // Null when the page did not come up with its model; that is counted and the next shot is
        // tried.
        auto* vm = window.model<MockExamLauncherPageModel>();
        if (!vm) {
          std::cerr << "no page: " << shot.name << std::endl;
          ++failures;
          continue;
        }
        if (shot.act) {
          // The action waits for the first list, because a launcher that is still checking has no
          // kinds or entries to act on. Without an action the ready test does all the waiting.
          test::waitUntil([&] { return vm->stage() != QLatin1String("checking") && !vm->loading(); }, 30s);
          shot.act(s, *vm);
        }
        if (!test::waitUntil([&] { return shot.ready(*vm); }, 30s)) {
          std::cerr << "not ready: " << shot.name << " (" << vm->stage().toStdString() << ")" << std::endl;
          ++failures;
        }
        // Saved even when the state was not reached, so the picture shows where the page got
        // stuck; the run still counts as failed.
        failures += window.save(outDir, QStringLiteral("mock_exam_launcher_") + QLatin1String(shot.name), look) ? 0 : 1;
      }
    });
  };

  // Declared before the server that keeps its data there, so the folder is removed only after the
  // server has gone.
  QTemporaryDir data;
  ShotServer main;
  if (!main.start(data.filePath(QStringLiteral("dev-server")), true) || !main.signIn(QStringLiteral("13700006101"))) {
    std::cerr << "the dev server or the sign-in failed" << std::endl;
    return 1;
  }

  // The exam page opened from the launcher, a paper started; its submission
  // gives the history a finished exam.
  bool opened = true;
  test::forEachLookAndSize([&](const test::ShotLook& look, const QSize& size) {
    // The loop over looks and sizes cannot be left from inside the callback, so after a failure
    // the remaining rounds just return.
    if (!opened) return;
    AppRouter router(buildRouteTable());
    router.push(QStringLiteral("/profile/settings"));
    // This launcher has no window of its own. It is here to choose the paper and push the exam
    // page with a real binding.
    MockExamLauncherPageModel launcher(main.container, &router,
                                       legacyMockExamAddress(kShotSubject, main.userId, AppClock::get().nowMs()));
    if (!test::waitUntil([&] { return listed(launcher); }, 30s) || launcher.entries().isEmpty()) {
      std::cerr << "no papers to open" << std::endl;
      opened = false;
      return;
    }
    launcher.openEntry(0);
    if (!test::waitUntil([&] { return router.visiblePage().page == QLatin1String("MockExamWebView"); }, 30s)) {
      opened = false;
      return;
    }
    PageScope scope{main.container, &router};
    // The router only records which page is visible; the window creates that page and is handed
    // the binding from the router's arguments.
    test::ShotPageWindow window(scope, size, QStringLiteral("MockExamWebView"),
                                QStringLiteral("arguments: ({binding: shotBinding})"),
                                {{QStringLiteral("shotBinding"),
                                  router.visiblePage().arguments.value(QStringLiteral("binding"))}});
    auto* model = window.model<MockExamWebViewModel>();
    if (!model) {
      opened = false;
      return;
    }
    // The script's limit of 20 s lies below the 30 s of the wait, so a stuck script ends by its
    // own limit first.
    const auto run = [&](const QString& script) {
      return test::waitFor(model->controller()->runScript(script, 20s), 30s);
    };
    // The order matters: the script may run only once the page is ready, and the second wait is
    // skipped when the first one fails.
    const bool started =
        test::waitUntil([&] { return model->status() == QLatin1String("ready"); }, 60s) &&
        test::waitUntil([&] { return run(QStringLiteral("!!document.getElementById('start')")).toBool(); }, 30s);
    if (started) {
      run(QStringLiteral("document.getElementById('start').click()"));
      test::waitUntil([&] { return run(QStringLiteral("!!document.querySelector('input[type=radio]')")).toBool(); }, 30s);
      run(QStringLiteral("document.querySelector('input[type=radio]').click()"));
      // Waits for the saved notice, so the picture shows the answered question together with it.
      test::waitUntil([&] { return run(QStringLiteral("document.getElementById('state').textContent.indexOf('已保存') >= 0")).toBool(); }, 30s);
    } else {
      std::cerr << "the exam page did not open: " << model->errorText().toStdString() << std::endl;
      ++failures;
    }
    // Taken before the exam is handed in, so the paper is still seen in progress.
    failures += window.save(outDir, QStringLiteral("mock_exam_launcher_exam_page"), look) ? 0 : 1;
    if (started) {
      run(QStringLiteral("document.getElementById('submit').click()"));
      test::waitUntil([&] { return run(QStringLiteral("document.getElementById('state').textContent === '已交卷'")).toBool(); }, 30s);
    }
    // The window goes before its page is popped. The launcher is a local object, so its return
    // from the exam is given time to finish before the round ends.
    window.window()->close();
    router.pop();
    test::waitUntil([&] { return !launcher.opening(); }, 30s);
  });
  if (!opened) return 1;

  // Has to follow the exam rounds, which leave one submitted exam for each look and size that
  // started; the history picture shows these.
  launcherShots(main, {
      {"papers", false, nullptr, listed},
      {"history", false, [](ShotServer&, MockExamLauncherPageModel& m) { m.selectKind(QStringLiteral("history")); },
       listed},
      {"mismatch", true, nullptr, [](MockExamLauncherPageModel& m) { return m.mismatch(); }},
  });

  // Another account signs in behind the launcher: it closes on the next check.
  launcherShots(main, {{"closed", false,
                        [](ShotServer& s, MockExamLauncherPageModel& m) {
                          // The same container serves the following looks and sizes, so the
                          // member's tokens are kept here and put back at the end. Without them
                          // the next launcher would not find its account.
                          const auto record = test::waitFor(SecureStorageService::readAuthTokens());
                          // Tokens of nobody the launcher knows; the member's come back afterwards.
                          test::waitFor(SecureStorageService::saveAuthTokens(QStringLiteral("a.b.c"), QStringLiteral("r")));
                          s.lifecycle->set(AppLifecycleState::Hidden);
                          s.lifecycle->set(AppLifecycleState::Resumed);
                          // The tokens may be restored only after the launcher has closed; put
                          // back sooner, the check could read the member's own and leave it open.
                          test::waitUntil([&] { return m.stage() == QLatin1String("closed"); }, 10s);
                          if (record) {
                            test::waitFor(SecureStorageService::saveAuthTokens(record->accessToken,
                                                                               record->refreshToken));
                          }
                        },
                        [](MockExamLauncherPageModel& m) { return m.stage() == QLatin1String("closed"); }}});

  // A server with new exams switched off: the history only and the legacy way.
  QTemporaryDir offData;
  // Has its own data folder, container and account, but the stored tokens are shared through
  // SecureStorageService. This sign-in therefore comes after the last picture of the first server.
  ShotServer off;
  if (!off.start(offData.filePath(QStringLiteral("dev-server")), false) ||
      !off.signIn(QStringLiteral("13700006102"))) {
    std::cerr << "the second dev server or its sign-in failed" << std::endl;
    return 1;
  }
  launcherShots(off, {{"new_exams_off", false, nullptr, listed}});

  // Disposed of while both servers are still alive, since the locals are destroyed only after the
  // return.
  main.container->dispose();
  off.container->dispose();
  // Any counted failure makes the exit code 1, so a calling script notices an incomplete set of
  // pictures.
  return failures == 0 ? 0 : 1;
}
