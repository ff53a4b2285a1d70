// Saves PNGs of the study-journey tab as the app shows it: a course served
// here over TLS on the file server's host (mapped to 127.0.0.1 for this run),
// while it loads, once loaded, under the login prompt of a guest, and the
// error card after the course left for another host; in the "Default" and
// "夜间" themes at 900 × 600 and 1920 × 1080. Run under a virtual display with
// the web engine trusting the test certificate (scripts/screenshots.sh does this).
#include <QGuiApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <iostream>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/test_tls.h"
#include "data/storage/secure_storage_service.h"
#include "support/file_server_host.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"
#include "ui/navigation/route_pages.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/study_journey/study_journey_page_model.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// A course page as the hosted course looks, without its bridge.
const QByteArray kCourseShotPage = R"(<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<title>一文学完</title><style>body{font-family:sans-serif;margin:0;padding:32px;background:#f4f6f8;color:#1b1f24}
h1{font-size:22px;margin:0 0 6px}.muted{color:#57606a;font-size:14px}
.card{background:#fff;border-radius:8px;padding:14px 18px;margin:12px 0;display:flex;justify-content:space-between}
.tag{color:#1a7f37;font-size:13px}</style></head><body>
<h1>一文学完 · 系统集成项目管理工程师</h1><p class="muted">已学完 1 课 · 共 3 课</p>
<div class="card"><span>第 1 课 信息化发展</span><span class="tag">已学完</span></div>
<div class="card"><span>第 2 课 项目进度管理：关键路径</span><span class="muted">学习中</span></div>
<div class="card"><span>第 3 课 项目成本管理：挣值分析</span><span class="muted">未开始</span></div>
%1</body></html>)";

enum class CourseState { Loading, Loaded, Guest, Error };

struct CourseShot {
  const char* name;
  CourseState state;
  std::function<bool(StudyJourneyPageModel&)> ready;
};

}  // namespace

int main(int argc, char** argv) {
  // Chromium cannot sandbox itself as root (containers, CI).
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  const quint16 port = test::mapFileServerHostToLocalPort();
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("study_journey_shots"));
  test::ShotScratch scratch;
  PageTransitions::instance().setReducedMotion(true);

  apiserver::ApiHttpServer server;
  if (port == 0 || !server.listen(0) || !server.listenTls(port, apiserver::testTlsConfiguration())) return 1;
  CourseState serving = CourseState::Loaded;
  const QString elsewhere = server.tlsOrigin() + QStringLiteral("/web-unified/elsewhere.html");
  server.route("GET", "/web-unified/study-journey/index.html", [&](const apiserver::ServerRequest&) {
    const QString leave = serving == CourseState::Error
                              ? QStringLiteral("<script>setTimeout(function(){location.href='%1'},300)</script>").arg(elsewhere)
                              : QString();
    auto reply = apiserver::ServerReply::file(QString::fromUtf8(kCourseShotPage).arg(leave).toUtf8(),
                                              "text/html; charset=utf-8");
    return serving == CourseState::Loading ? reply.delayed(60000) : reply;
  });

  const CourseShot shots[] = {
      {"loading", CourseState::Loading, [](StudyJourneyPageModel& m) { return m.webView() && m.status() == "loading"; }},
      {"loaded", CourseState::Loaded,
       [](StudyJourneyPageModel& m) {
         return m.status() == "ready" && m.progress() == 100 && m.host() && m.host()->ownerResolved();
       }},
      {"login_prompt", CourseState::Guest,
       [](StudyJourneyPageModel& m) { return m.status() == "ready" && m.loginPromptShown(); }},
      {"error", CourseState::Error, [](StudyJourneyPageModel& m) { return m.status() == "error"; }},
  };
  int failures = 0;
  test::forEachLookAndSize([&](const test::ShotLook& look, const QSize& size) {
    for (const CourseShot& shot : shots) {
      serving = shot.state;
      // A signed-in user in memory, or nobody and no token (a guest).
      if (shot.state == CourseState::Guest) {
        scratch.prefs->remove(QStringLiteral("user_data"));
        test::waitFor(SecureStorageService::clearTokens());
      } else {
        scratch.prefs->setString(QStringLiteral("user_data"),
                                 QStringLiteral(R"({"id":"shot-user","nickname":"小青","mobile":"13800000000"})"));
        test::waitFor(SecureStorageService::saveAccessToken(QStringLiteral("shot-access-token")));
      }
      auto container = std::make_shared<state::Container>();
      AppRouter router(buildRouteTable());
      PageScope scope{container, &router};
      {
        test::ShotPageWindow window(
            scope, size, QStringLiteral("StudyJourneyPage"), QStringLiteral("arguments: shotArguments"),
            {{QStringLiteral("shotArguments"), nav::studyJourneyPageArguments(*findJourneyCourse("intermediate"))}});
        auto* model = window.model<StudyJourneyPageModel>();
        if (!model) {
          std::cerr << "no page: " << shot.name << "\n";
          ++failures;
        } else {
          if (!test::waitUntil([&] { return shot.ready(*model); }, 60s)) {
            std::cerr << "not ready: " << shot.name << "\n";
            ++failures;
          }
          failures += window.save(outDir, QStringLiteral("study_journey_") + QLatin1String(shot.name), look) ? 0 : 1;
        }
      }
      container->dispose();
    }
  });
  return failures == 0 ? 0 : 1;
}
