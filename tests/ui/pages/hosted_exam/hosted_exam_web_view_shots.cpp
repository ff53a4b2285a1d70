// Saves PNGs of the hosted mock-exam page as the app shows it: connecting to
// an exam page served here over TLS, the error view of a page that cannot be
// loaded, and the "返回 App" dialog; in the "Default" and "夜间" themes at
// 900 × 600 and 1920 × 1080. Run under a virtual display, with the web
// engine trusting the test certificate (scripts/screenshots.sh does this):
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu \
//     --ignore-certificate-errors-spki-list=$(cat tools/api_server_kit/test_tls/spki_pin.txt)" \
//     build/tests/hosted_exam_web_view_shots /tmp/mock_exam_shots
#include <QGuiApplication>
#include <QTcpServer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "api_server_kit/api_http_server.h"
#include "api_server_kit/test_tls.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/page_transitions.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/hosted_exam/hosted_exam_web_view_model.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

// An exam page as it looks while the app connects (it never offers the handshake).
const QByteArray kExamShotPage = R"(<!doctype html><html lang="zh-CN"><head><meta charset="utf-8">
<meta name="mock-exam-protocol" content="2"><title>模拟机考</title>
<style>body{font-family:sans-serif;margin:0;padding:72px 32px;background:#f4f6f8;color:#1b1f24}
h1{font-size:22px}.card{background:#fff;border-radius:8px;padding:16px 20px;margin:12px 0}</style></head>
<body><h1>2026 年上半年 系统集成项目管理工程师 模拟机考</h1>
<div class="card">综合知识 · 75 题 · 150 分钟</div><div class="card">案例分析 · 4 题 · 150 分钟</div>
</body></html>)";

HostedExamBindingHandle shotBinding(const QString& entry) {
  return std::make_shared<HostedExamBinding>(HostedExamBinding{
      entry,
      HostedExamContext({.realm = QStringLiteral("https://api.pellbrook.example.com/qlv4"),
                       .userId = QStringLiteral("shot-user"),
                       .displayName = QStringLiteral("小明"),
                       .subjectId = QStringLiteral("s1"),
                       .subjectName = QStringLiteral("中级 系统集成项目管理工程师"),
                       .paperId = QStringLiteral("p1"),
                       .sessionId = std::nullopt,
                       .learning = false}),
      []() -> QCoro::Task<bool> { co_return true; },
      [](HostedExamRequest, HostedExamCancellation) -> QCoro::Task<Json> { co_return Json::object(); }});
}

struct ExamShot {
  const char* name;
  bool reachable;    // the entry page is served (else its port is closed)
  bool leaveDialog;  // the close button pressed
  // When the picture is due.
  std::function<bool(HostedExamWebViewModel&)> ready;
};

}  // namespace

int main(int argc, char** argv) {
  // Chromium cannot sandbox itself as root (containers, CI).
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("mock_exam_shots"));
  test::ShotScratch scratch;
  PageTransitions::instance().setReducedMotion(true);

  apiserver::ApiHttpServer server;
  if (!server.listen(0) || !server.listenTls(0, apiserver::testTlsConfiguration())) return 1;
  server.route("GET", "/web-unified/mock-exam/index.html",
               [](const apiserver::ServerRequest&) { return apiserver::ServerReply::file(kExamShotPage, "text/html; charset=utf-8"); });
  QTcpServer closed;
  if (!closed.listen(QHostAddress::LocalHost)) return 1;
  const QString unreachable = QStringLiteral("https://127.0.0.1:%1/web-unified/mock-exam/index.html").arg(closed.serverPort());
  closed.close();

  const ExamShot shots[] = {
      {"connecting", true, false,
       [](HostedExamWebViewModel& m) { return m.webView() && !m.webView()->property("loading").toBool(); }},
      {"error", false, false, [](HostedExamWebViewModel& m) { return m.status() == "error"; }},
      {"leave_dialog", true, true,
       [](HostedExamWebViewModel& m) { return m.leaveDialogOpen() && m.webView() && !m.webView()->property("loading").toBool(); }},
  };
  int failures = 0;
  test::forEachLookAndSize([&](const test::ShotLook& look, const QSize& size) {
    for (const ExamShot& shot : shots) {
      auto container = std::make_shared<state::Container>();
      AppRouter router(buildRouteTable());
      router.push(QStringLiteral("/profile/settings"));
      PageScope scope{container, &router};
      {
        const QString entry = shot.reachable
                                  ? server.tlsOrigin() + QStringLiteral("/web-unified/mock-exam/index.html")
                                  : unreachable;
        failures += test::shootPage<HostedExamWebViewModel>(
            scope, size, look, outDir, QStringLiteral("mock_exam_") + QLatin1String(shot.name),
            QStringLiteral("HostedExamWebView"), QStringLiteral("arguments: ({binding: shotBinding})"),
            {{QStringLiteral("shotBinding"), QVariant::fromValue(shotBinding(entry))}}, shot.ready,
            [&](HostedExamWebViewModel& model) {
              if (shot.leaveDialog) model.back();
            });
      }
      container->dispose();
    }
  });
  return failures == 0 ? 0 : 1;
}
