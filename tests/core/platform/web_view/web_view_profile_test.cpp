// A signed-in user's web profile keeps a page's storage across processes, one
// store per user: two helper runs of this program, the first writes
// localStorage, the second reads it.
#include "core/platform/web_view/web_view_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/platform/qml_engine_setup.h"
#include "support/kill_at_step/kill_at_step.h"
#include "support/static_file_server.h"
#include "support/wait.h"

using namespace pellbrook;

namespace {

// Bounds the page load and the script separately, each inside the helper process.
constexpr auto kWebProfileLimit = std::chrono::seconds(40);

// Loads PELLBROOK_WEB_URL with the profile of PELLBROOK_WEB_USER under the
// helper folder, runs PELLBROOK_WEB_SCRIPT and prints its value between markers.
int webProfileJob() {
  // Qt needs this call before the application object is created, so the job makes its own
  // application instead of relying on one.
  QtWebEngineQuick::initialize();
  // QGuiApplication keeps references to argc and argv, so they are locals declared before it and
  // outlive it.
  int argc = 1;
  char name[] = "pellbrook-web-profile";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  QQmlEngine engine;
  configureQmlEngine(engine);
  QQuickWindow window;
  window.resize(320, 240);
  window.show();
  const QString user = qEnvironmentVariable("PELLBROOK_WEB_USER");
  auto controller =
      WebViewController::create(engine, {.profile = signedInUserWebProfile(user, test::helperFolder())});
  controller->view()->setParentItem(window.contentItem());
  test::waitFor(controller->loadUrl(QUrl(qEnvironmentVariable("PELLBROOK_WEB_URL")), kWebProfileLimit),
                kWebProfileLimit);
  const QVariant value =
      test::waitFor(controller->runScript(qEnvironmentVariable("PELLBROOK_WEB_SCRIPT"), kWebProfileLimit),
                    kWebProfileLimit);
  // The markers let runAs pick the value out of whatever else the process prints. Flushed at once,
  // so the answer does not wait in a buffer while the engine shuts down.
  std::printf("<<%s>>\n", value.toString().toUtf8().constData());
  std::fflush(stdout);
  controller->release();
  return 0;
}
// Registered during static initialization, so the job is known by name before main runs.
const bool webProfileJobRegistered = test::registerHelperJob("web_profile_storage", webProfileJob);

class WebViewProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(webProfileJobRegistered);
    ASSERT_TRUE(server.listen());
    // The same page for every path. One server lives through the whole case, which matters because
    // localStorage belongs to an origin, port included; another port would look like an empty
    // store.
    server.setHandler([](const test::StaticFileRequest&) {
      return test::StaticFileResponse{.status = 200, .body = "<!doctype html><title>store</title>"}.withHeader(
          "Content-Type", "text/html; charset=utf-8");
    });
  }
  // What the script yields in a fresh process as `user`.
  QString runAs(const QString& user, const QString& script) {
    QProcessEnvironment environment;
    environment.insert("PELLBROOK_WEB_USER", user);
    environment.insert("PELLBROOK_WEB_URL", QString::fromLatin1(server.origin() + "/store.html"));
    environment.insert("PELLBROOK_WEB_SCRIPT", script);
    // Each call is a new process on the same folder, so a value can pass from one run to the next
    // only through the disk.
    const test::HelperRun run = test::runHelper("web_profile_storage", folder.path(), environment, std::nullopt);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // For "<<a1>>" start is 0 and end is 4, so two characters are taken from position 2: "a1". A
    // missing marker gives a text that matches no expected value.
    const qsizetype start = run.output.indexOf("<<");
    const qsizetype end = run.output.indexOf(">>", start);
    return start < 0 || end < 0 ? QStringLiteral("(no answer)") : run.output.mid(start + 2, end - start - 2);
  }

  test::StaticFileServer server;
  QTemporaryDir folder;
};

TEST_F(WebViewProfileTest, StorageOutlivesTheProcessAndStaysWithItsUser) {
  // String() turns a missing item into the text "null", which tells it apart from a run without an
  // answer.
  const QString read = "String(localStorage.getItem('answers'))";
  EXPECT_EQ(runAs("user-a", "localStorage.setItem('answers', 'a1'); 'written'"), "written");
  const struct {
    const char* user;
    const char* expected;
  } cases[] = {{"user-a", "a1"}, {"user-b", "null"}};
  for (const auto& c : cases) EXPECT_EQ(runAs(c.user, read), c.expected) << c.user;

  // The folder is named after a hash of the user id, never the id itself.
  const QStringList stores = QDir(QDir(folder.path()).filePath("web_profiles")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // One folder for each of the two users, though user-a ran twice.
  EXPECT_EQ(stores.size(), 2);
  for (const QString& store : stores) {
    EXPECT_FALSE(store.contains("user-a") || store.contains("user-b")) << store.toStdString();
  }
  // The name depends on the user alone: another parent folder keeps it, another user changes it.
  EXPECT_EQ(signedInUserWebProfile("user-a", "/d").storageName, signedInUserWebProfile("user-a", "/e").storageName);
  EXPECT_NE(signedInUserWebProfile("user-a", "/d").storageName, signedInUserWebProfile("user-b", "/d").storageName);
}

}  // namespace
