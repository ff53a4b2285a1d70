/*
 * Drives the update service end to end against a local HTTP server, a temporary directory and, for
 * the hand-off, a fake updater process. A test usually places files or swaps the server's answers,
 * runs a check, then compares the recorded states, the message, the files on disk and the requests
 * the server saw. Manifest and installer description are both derived from the same generated
 * bytes, so size and digest agree unless a test breaks them on purpose. The update guard is one
 * process-wide object shared with the service, so it is reset around each test.
 */
#include "services/update/update_service.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "core/json/json.h"
#include "services/update/update_guard.h"
#include "support/static_file_server.h"
#include "support/wait.h"

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {

const QByteArray kManifestPath = "/qlfiles/desktop/windows/x64/latest.json";
const QByteArray kInstallerPath = "/qlfiles/desktop/windows/x64/setup.exe";

// Deterministic filler: byte i is seed plus (31 * i mod 251), wrapped to a char. With 'p' (112),
// byte 9 is 112 + 279 mod 251 = 140. Another seed shifts each byte, which yields a file of equal
// size but different digest, just what the digest mismatch case needs.
QByteArray installerBytes(int size, char seed = 'p') {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) bytes[i] = char(seed + i * 31 % 251);
  return bytes;
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The ASSERT here leaves only this helper, not the calling test, though the failure is still
// recorded. The bytes are flushed when `file` closes at the end of the scope, so a reader started
// afterwards sees them.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A missing file and an empty one both read as an empty array; tests that care about the
// difference check existence separately.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateServiceTest : public ::testing::Test {
 protected:
  // The server must listen before `config()` or `manifestJson()` is used, since both build their
  // addresses from `server.origin()`.
  void SetUp() override {
    UpdateGuard::instance().resetForTesting();
    ASSERT_TRUE(server.listen());
    installer = installerBytes(200'000);
    // The manifest is matched by prefix because the service appends a query to it, while the
    // installer path must match exactly. `manifestOverride` and `installerHandler` are looked up
    // at each request, so a test can change an answer between two checks without touching the
    // server.
    server.setHandler([this](const test::StaticFileRequest& request) {
      if (request.target.startsWith(kManifestPath)) return manifestResponse();
      if (request.target == kInstallerPath) return installerHandler(request);
      return test::StaticFileResponse{.status = 404};
    });
    installerHandler = [this](const test::StaticFileRequest& r) { return test::StaticFileServer::serveFile(installer, r); };
  }
  // The service goes first, while the server, the directory and the counters its callbacks write
  // to still exist. The scenario variable is inherited by child processes and would otherwise
  // reach later tests.
  void TearDown() override {
    service.reset();
    UpdateGuard::instance().resetForTesting();
    qunsetenv("PELLBROOK_FAKE_UPDATER_SCENARIO");
  }

  // Points the service at the loopback server and shortens its waits. Installed code 5 against the
  // manifest's 12 makes an update available by default; tests that need another rule copy this
  // value and change one field.
  UpdateConfig config() const {
    UpdateConfig c;
    c.allowedScheme = QStringLiteral("http");
    c.allowedHost = QStringLiteral("127.0.0.1");
    c.manifestUri = QUrl(QString::fromLatin1(server.origin() + kManifestPath));
    c.updatesDirectory = dir.filePath(QStringLiteral("updates"));
    c.installDirectory = dir.filePath(QStringLiteral("install"));
    c.installedVersionCode = 5;
    c.requestTimeout = 5s;
    c.statusPollInterval = 10ms;
    c.handOffTimeout = 300ms;
    return c;
  }

  // The digest is sent in upper case while file names and updater arguments are expected in lower
  // case, so each passing download also shows that case does not matter.
  Json manifestJson() const {
    return Json{{"schemaVersion", 1},
                {"platform", "windows"},
                {"arch", "x64"},
                {"versionName", "2025.03.07"},
                {"versionCode", 12},
                {"size", installer.size()},
                {"sha256", sha256Hex(installer).toUpper().toStdString()},
                {"releaseNotes", "修复若干问题\n新增题库"},
                {"installerUrl", (server.origin() + kInstallerPath).toStdString()}};
  }
  test::StaticFileResponse manifestResponse() {
    if (manifestOverride) return *manifestOverride;
    return {.status = 200, .body = QByteArray::fromStdString(manifestJson().dump())};
  }

  // Starts a service on the current files and server answers and waits for its first check to
  // settle. The new object is built before the assignment destroys the previous one, so tests that
  // need the old one gone first call `service.reset()` themselves. `announcements` and `exits` are
  // not cleared here and add up over several calls.
  UpdateService& makeService() {
    service = std::make_unique<UpdateService>(config());
    states.clear();
    service->setExitApplication([this] { ++exits; });
    // `changed` may fire without a new state, for instance on progress, so only transitions are
    // kept and the tests can compare an exact sequence.
    QObject::connect(service.get(), &UpdateService::changed, [this] {
      if (states.empty() || states.back() != service->state()) states.push_back(service->state());
    });
    service->start([this] { ++announcements; });
    test::waitUntil([this] { return checkDone(); });
    return *service;
  }
  // Idle counts as finished because a check that finds no newer build ends there.
  bool checkDone() const {
    const auto s = service->state();
    return s == UpdateState::ready || s == UpdateState::failed || s == UpdateState::idle;
  }
  // Runs another check on the same service, keeping what it remembers, unlike `makeService()`.
  void check() {
    states.clear();
    test::waitFor(service->check());
  }

  // The expected name joins version name, version code and the first 12 hex digits of the digest:
  // 2025.03.07+12-<12 digits>.exe. Tests plant files under this name, or with .part added, to
  // imitate an earlier run.
  QString installerPath() const {
    return dir.filePath(QStringLiteral("updates/2025.03.07+12-") + sha256Hex(installer).left(12) + QStringLiteral(".exe"));
  }
  QString partPath() const { return installerPath() + QStringLiteral(".part"); }
  QList<test::StaticFileRequest> installerRequests() const {
    QList<test::StaticFileRequest> found;
    for (const auto& r : server.requests()) {
      if (r.target == kInstallerPath) found.append(r);
    }
    return found;
  }

  QTemporaryDir dir;
  test::StaticFileServer server;
  QByteArray installer;
  // When set, replaces the generated manifest answer; empty means the valid manifest.
  std::optional<test::StaticFileResponse> manifestOverride;
  std::function<test::StaticFileResponse(const test::StaticFileRequest&)> installerHandler;
  std::unique_ptr<UpdateService> service;
  std::vector<UpdateState> states;
  int announcements = 0;
  int exits = 0;
};

using S = UpdateState;

// The plain path: the part file has become the installer by the time ready is reached, while the
// lock file stays on disk after the check.
TEST_F(UpdateServiceTest, DownloadsVerifiesAndAnnouncesOnce) {
  auto& s = makeService();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
  EXPECT_EQ(s.message(), "新版已下载，重启后完成升级");
  EXPECT_EQ(states, (std::vector<S>{S::checking, S::downloading, S::verifying, S::ready}));
  EXPECT_EQ(readFile(installerPath()), installer);
  EXPECT_FALSE(QFile::exists(partPath()));
  EXPECT_TRUE(QFile::exists(dir.filePath("updates/download.lock")));
  EXPECT_EQ(s.downloadedBytes(), installer.size());
  EXPECT_EQ(announcements, 1);

  const auto& manifestRequest = server.requests().first();
  EXPECT_TRUE(QUrlQuery(QUrl(QString::fromLatin1(manifestRequest.target)).query()).hasQueryItem("t"));
  // Asking for identity encoding matters because size, resume offset and digest are all counted on
  // the raw bytes.
  EXPECT_EQ(installerRequests().first().header("accept-encoding"), "identity");
  EXPECT_TRUE(installerRequests().first().header("range").isEmpty());

  const auto requestsBefore = server.requests().size();
  check();  // while ready: no new request, no second announcement
  EXPECT_EQ(server.requests().size(), requestsBefore);
  EXPECT_EQ(announcements, 1);
}

// A finished installer leads straight from checking to ready. A complete part file still passes
// through downloading and verifying, but with nothing left to request, and is then turned into the
// installer.
TEST_F(UpdateServiceTest, ACompleteInstallerOrPartialFileIsNotFetchedAgain) {
  writeFile(installerPath(), installer);
  makeService();
  EXPECT_EQ(states, (std::vector<S>{S::checking, S::ready}));
  EXPECT_TRUE(installerRequests().isEmpty());

  service.reset();
  QFile::remove(installerPath());
  writeFile(partPath(), installer);
  makeService();
  EXPECT_EQ(states, (std::vector<S>{S::checking, S::downloading, S::verifying, S::ready}));
  EXPECT_TRUE(installerRequests().isEmpty());
  EXPECT_EQ(readFile(installerPath()), installer);
}

// With 70,000 of 200,000 bytes present, the request must start at offset 70000, the first missing
// byte. Comparing the whole file afterwards proves that the two pieces join without gap or
// overlap.
TEST_F(UpdateServiceTest, ResumesAPartialFileWithARange) {
  writeFile(partPath(), installer.left(70'000));
  auto& s = makeService();
  ASSERT_EQ(s.state(), S::ready) << s.message().toStdString();
  ASSERT_EQ(installerRequests().size(), 1);
  EXPECT_EQ(installerRequests().first().header("range"), "bytes=70000-");
  EXPECT_EQ(readFile(installerPath()), installer);
}

TEST_F(UpdateServiceTest, AWholeFileInsteadOfARangeStartsOverCleanly) {
  writeFile(partPath(), QByteArray(70'000, 'x'));  // stale bytes that must not survive
  // Status 200 means the server ignored the range and sends from byte 0. Appending would give
  // 270,000 bytes with a wrong start, so the old part has to be overwritten.
  installerHandler = [this](const test::StaticFileRequest&) { return test::StaticFileResponse{.status = 200, .body = installer}; };
  auto& s = makeService();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
  EXPECT_EQ(installerRequests().first().header("range"), "bytes=70000-");
  EXPECT_EQ(readFile(installerPath()), installer);
}

// A 416 is recovered within the same check: the first request carries a range, the second must
// not, and the result is a complete installer rather than a failed state.
TEST_F(UpdateServiceTest, ARefusedRangeDeletesThePartialFileAndFetchesTheWhole) {
  writeFile(partPath(), installer.left(1000));
  installerHandler = [this](const test::StaticFileRequest& r) {
    if (!r.header("range").isEmpty()) return test::StaticFileResponse{.status = 416, .body = "no"};
    return test::StaticFileServer::serveFile(installer, r);
  };
  auto& s = makeService();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
  ASSERT_EQ(installerRequests().size(), 2);
  EXPECT_TRUE(installerRequests().at(1).header("range").isEmpty());
  EXPECT_EQ(readFile(installerPath()), installer);
}

// The part holds 200,005 bytes against a stated size of 200,000, so no valid resume offset exists
// and the first request already asks for the whole file.
TEST_F(UpdateServiceTest, APartialFileLongerThanTheManifestSizeIsDropped) {
  writeFile(partPath(), installer + "extra");
  auto& s = makeService();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
  EXPECT_TRUE(installerRequests().first().header("range").isEmpty());
}

TEST_F(UpdateServiceTest, InstallerAnswersThatFail) {
  struct Case {
    const char* name;
    std::function<test::StaticFileResponse(const QByteArray&)> answer;
    const char* message;
    // Whether the .part file is still there after the failure. Among these answers only the
    // overlong body without a length leaves one, since its excess shows up only while bytes are
    // being written.
    bool partKept;
  };
  const std::vector<Case> cases = {
      {"digest mismatch", [](const QByteArray& b) { return test::StaticFileResponse{.body = installerBytes(b.size(), 'q')}; },
       "安装包大小或 SHA256 校验失败", false},
      {"longer than the manifest, no length",
       [](const QByteArray& b) { return test::StaticFileResponse{.body = b + "tail", .omitContentLength = true}; },
       "安装包超过清单大小", true},
      {"stated length differs", [](const QByteArray& b) { return test::StaticFileResponse{.body = b.left(10)}; },
       "安装包大小与清单不一致", false},
      {"compressed", [](const QByteArray& b) { return test::StaticFileResponse{.body = b}.withHeader("Content-Encoding", "gzip"); },
       "安装包必须保留原始字节", false},
      {"not found", [](const QByteArray&) { return test::StaticFileResponse{.status = 404}; }, "安装包下载返回 404", false},
      {"redirect", [](const QByteArray&) { return test::StaticFileResponse{.status = 302}.withHeader("Location", "/other.exe"); },
       "安装包下载返回 302", false},
  };
  for (const auto& c : cases) {
    // A part left by the previous case would turn the next request into a resume and test
    // something else.
    QFile::remove(partPath());
    installerHandler = [&](const test::StaticFileRequest&) { return c.answer(installer); };
    auto& s = makeService();
    EXPECT_EQ(s.state(), S::failed) << c.name;
    EXPECT_EQ(s.message(), QStringLiteral("更新失败：") + QString::fromUtf8(c.message)) << c.name;
    EXPECT_EQ(QFile::exists(partPath()), c.partKept) << c.name;
    EXPECT_FALSE(QFile::exists(installerPath())) << c.name;
    EXPECT_EQ(announcements, 0);
  }
}

// The service asks from byte 1000 but the answer claims to start at 999 ("bytes
// 999-199999/200000"). Writing it would shift the rest of the file by one, so the check fails
// before the part is touched.
TEST_F(UpdateServiceTest, AWrongContentRangeFails) {
  writeFile(partPath(), installer.left(1000));
  installerHandler = [this](const test::StaticFileRequest&) {
    return test::StaticFileResponse{.status = 206, .body = installer.mid(1000)}.withHeader(
        "Content-Range", "bytes 999-" + QByteArray::number(installer.size() - 1) + "/" + QByteArray::number(installer.size()));
  };
  auto& s = makeService();
  EXPECT_EQ(s.message(), "更新失败：下载续传范围错误");
  EXPECT_EQ(readFile(partPath()), installer.left(1000)) << "kept for the next attempt";
}

// The connection drops after 50,000 bytes. Those bytes survive the failed check, and the next one
// on the same service continues from offset 50000 instead of starting over.
TEST_F(UpdateServiceTest, ACutOffDownloadResumesAtTheNextCheck) {
  installerHandler = [this](const test::StaticFileRequest&) {
    return test::StaticFileResponse{.body = installer, .cutAfter = 50'000};
  };
  auto& s = makeService();
  ASSERT_EQ(s.state(), S::failed);
  EXPECT_EQ(readFile(partPath()), installer.left(50'000));

  installerHandler = [this](const test::StaticFileRequest& r) { return test::StaticFileServer::serveFile(installer, r); };
  check();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
  EXPECT_EQ(installerRequests().last().header("range"), "bytes=50000-");
  EXPECT_EQ(readFile(installerPath()), installer);
}

TEST_F(UpdateServiceTest, ManifestAnswers) {
  // Trailing spaces keep the JSON valid, so in the padded cases the size alone decides the
  // outcome.
  auto padded = [this](qsizetype total) {
    QByteArray body = QByteArray::fromStdString(manifestJson().dump());
    return body + QByteArray(total - body.size(), ' ');
  };
  struct Case {
    const char* name;
    test::StaticFileResponse answer;
    S state;
    const char* message;
  };
  // The limit is inclusive: 65,536 bytes pass, one more fails. The variant without a length shows
  // that the body itself is counted, not just the header. The first case leaves a finished
  // installer on disk, yet the later bad manifests must still end in failed.
  const std::vector<Case> cases = {
      {"exactly 65536 bytes", {.body = padded(65'536)}, S::ready, "新版已下载，重启后完成升级"},
      {"65537 bytes", {.body = padded(65'537)}, S::failed, "更新失败：更新清单过大"},
      {"65537 bytes without a length", {.body = padded(65'537), .omitContentLength = true}, S::failed, "更新失败：更新清单过大"},
      {"not an object", {.body = "[1,2]"}, S::failed, "更新失败：更新清单格式错误"},
      {"not JSON", {.body = "<html>"}, S::failed, "更新失败：更新清单格式错误"},
      {"broken rule", {.body = R"({"schemaVersion":1})"}, S::failed, "更新失败：Windows 更新清单格式错误"},
      {"redirect", test::StaticFileResponse{.status = 302}.withHeader("Location", "/elsewhere.json"), S::failed,
       "更新失败：更新清单返回 302"},
      {"server error", {.status = 500}, S::failed, "更新失败：更新清单返回 500"},
  };
  for (const auto& c : cases) {
    manifestOverride = c.answer;
    auto& s = makeService();
    EXPECT_EQ(s.state(), c.state) << c.name;
    EXPECT_EQ(s.message(), QString::fromUtf8(c.message)) << c.name;
  }
}

TEST_F(UpdateServiceTest, SilentServersTimeOut) {
  auto c = config();
  // Short enough to hit quickly. The limit covers both waiting for the answer head and a stall in
  // the middle of a body, which the two halves of this test check in turn.
  c.requestTimeout = 200ms;
  service = std::make_unique<UpdateService>(c);
  manifestOverride = test::StaticFileResponse{.silent = true};
  test::waitFor(service->check());
  EXPECT_EQ(service->message(), "更新失败：请求超时") << "no answer head";

  manifestOverride.reset();
  // Sends 30,000 bytes, then keeps the connection open without more data, so neither an end nor an
  // error arrives and only the timeout can finish the check.
  installerHandler = [this](const test::StaticFileRequest&) {
    return test::StaticFileResponse{.body = installer, .cutAfter = 30'000, .holdOpen = true};
  };
  test::waitFor(service->check());
  EXPECT_EQ(service->message(), "更新失败：请求超时") << "a pause in the body";
  EXPECT_EQ(readFile(partPath()), installer.left(30'000)) << "kept for a resume";
}

// Installed code 12 equals the manifest's 12, and equal is not newer. The manifest is not kept
// then, so callers cannot take it for a pending update.
TEST_F(UpdateServiceTest, NoNewerBuildIsIdle) {
  auto c = config();
  c.installedVersionCode = 12;
  service = std::make_unique<UpdateService>(c);
  test::waitFor(service->check());
  EXPECT_EQ(service->state(), S::idle);
  EXPECT_EQ(service->message(), "当前已是最新版本");
  EXPECT_FALSE(service->manifest().has_value());
  EXPECT_TRUE(installerRequests().isEmpty());
}

// The scheme is checked before anything is sent: the server must see no request at all, not just a
// failed one.
TEST_F(UpdateServiceTest, OnlyTheConfiguredOriginIsFetched) {
  auto c = config();
  c.allowedScheme = QStringLiteral("https");  // the production rule against a plain-http server
  service = std::make_unique<UpdateService>(c);
  test::waitFor(service->check());
  EXPECT_EQ(service->message(), "更新失败：更新地址不受支持");
  EXPECT_TRUE(server.requests().isEmpty());
}

// The second call arrives while the first is still running and must join it. Both tasks have to
// finish, and a single manifest request proves that no second check ran.
TEST_F(UpdateServiceTest, CallersShareOneRunningCheck) {
  service = std::make_unique<UpdateService>(config());
  auto first = service->check();
  auto second = service->check();
  test::waitFor(std::move(second));
  test::waitFor(std::move(first));
  EXPECT_EQ(service->state(), S::ready);
  int manifestRequests = 0;
  for (const auto& r : server.requests()) manifestRequests += r.target.startsWith(kManifestPath);
  EXPECT_EQ(manifestRequests, 1);
}

// A real second process holds the lock. Waiting for its "locked" line makes sure the lock is taken
// before the check starts; closing its input lets it exit, after which the same service succeeds
// without being rebuilt.
TEST_F(UpdateServiceTest, ASecondProcessHoldingTheLockFailsTheCheck) {
  QDir().mkpath(config().updatesDirectory);
  QProcess holder;
  holder.start(QStringLiteral(PELLBROOK_UPDATE_LOCK_HOLDER), {dir.filePath("updates/download.lock")});
  ASSERT_TRUE(holder.waitForReadyRead(5000));
  ASSERT_EQ(holder.readAll().trimmed(), "locked");

  auto& s = makeService();
  EXPECT_EQ(s.state(), S::failed);
  EXPECT_TRUE(s.message().startsWith("更新失败：")) << s.message().toStdString();
  EXPECT_TRUE(server.requests().isEmpty()) << "nothing fetched without the lock";

  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(5000));
  check();
  EXPECT_EQ(s.state(), S::ready) << s.message().toStdString();
}

// Of the two jobs, the one with the larger leading number is reported, as succeeded between
// checking and downloading; the older failure never shows. In the second run the installer is
// already on disk, hence no downloading state.
TEST_F(UpdateServiceTest, TheNewestJobStatusIsReportedAndABrokenOneIsSkipped) {
  writeFile(dir.filePath("updates/jobs/1700000000000000-10/status.json"), R"({"state":"failed"})");
  writeFile(dir.filePath("updates/jobs/1800000000000000-11/status.json"),
            R"({"state":"succeeded","message":"Installed version 2025.3.7.12","exitCode":0})");
  makeService();
  EXPECT_EQ(states, (std::vector<S>{S::checking, S::succeeded, S::downloading, S::verifying, S::ready}));

  service.reset();
  writeFile(dir.filePath("updates/jobs/1900000000000000-12/status.json"), "{not json");
  auto& s = makeService();
  EXPECT_EQ(states, (std::vector<S>{S::checking, S::ready})) << "the broken job neither fails nor reports";
  EXPECT_EQ(s.state(), S::ready);
}

// The guard blocks on two independent grounds, the current path and running activities, and both
// must be clear. It delays the announcement and the restart but not the download, which reaches
// ready while the exam page is open.
TEST_F(UpdateServiceTest, TheGuardHoldsTheAnnouncementAndTheRestart) {
  auto& guard = UpdateGuard::instance();
  guard.setCurrentPath("/question_bank/mock_exam/exam/3");
  int launches = 0;
  service = std::make_unique<UpdateService>(config());
  // Stands in for the real hand-off; returning true tells the service that the updater took over,
  // which leads to the exit callback.
  service->setInstallerLauncher([&](QString, UpdateManifest, UpdateGuard&) -> QCoro::Task<bool> {
    ++launches;
    co_return true;
  });
  service->setExitApplication([this] { ++exits; });
  service->start([this] { ++announcements; });
  ASSERT_TRUE(test::waitUntil([this] { return checkDone(); }));
  EXPECT_EQ(service->state(), S::ready);
  EXPECT_EQ(announcements, 0) << "not while a mock exam is open";
  guard.setCurrentPath("/home");
  EXPECT_EQ(announcements, 1);
  guard.setCurrentPath("/profile");
  EXPECT_EQ(announcements, 1) << "once per digest";

  const auto activity = guard.beginActivity();
  // A blocked restart is remembered rather than refused: `restart()` returns, `restartRequested()`
  // stays true, and the launch follows by itself once the guard clears.
  test::waitFor(service->restart());
  EXPECT_TRUE(service->restartRequested());
  EXPECT_EQ(service->message(), "请先完成学习或机考并退出当前页面，随后自动升级");
  EXPECT_EQ(launches, 0);
  // The blocking path is set before the activity ends. In the other order the guard would be clear
  // for a moment under /profile and the launch would start there.
  guard.setCurrentPath("/webview-horizontal");
  guard.endActivity(activity);
  EXPECT_EQ(launches, 0) << "the path still blocks";
  guard.setCurrentPath("/home");
  ASSERT_TRUE(test::waitUntil([&] { return exits == 1; }));
  EXPECT_EQ(launches, 1);
  EXPECT_FALSE(service->restartRequested());
}

// Each case performs a full hand-off to a fake updater whose behaviour the scenario picks. Either
// the app exits and the state stays installing, or a cancel file is left for the updater and the
// state returns to ready with the reason as message.
TEST_F(UpdateServiceTest, HandOffOutcomesWithTheUpdater) {
  struct Case {
    const char* scenario;
    bool blockAfterStart;
    int exits;
    const char* message;  // state ready with this message unless the app exits
    bool cancelFile;
  };
  const std::vector<Case> cases = {
      {"ready", false, 1, "请确认管理员授权，确认后重启升级", false},
      {"ready", true, 0, "升级已取消，应用继续运行", true},
      {"cancelled", false, 0, "升级已取消，应用继续运行", true},
      {"failed", false, 0, "安装未开始：Update parent does not match installation directory", true},
      {"silent", false, 0, "安装未开始：等待管理员确认超时", true},
  };
  const QString updater = QDir(config().installDirectory).filePath(updaterProgramName());
  QDir().mkpath(config().installDirectory);
  // The service looks for the updater in the install directory under this name, then copies it
  // into the job directory before running it.
  ASSERT_TRUE(QFile::copy(QStringLiteral(PELLBROOK_FAKE_UPDATER), updater));
  makeService();
  ASSERT_EQ(service->state(), S::ready);

  for (const auto& c : cases) {
    exits = 0;
    // Set before `restart()`, because the child process takes its environment at launch.
    qputenv("PELLBROOK_FAKE_UPDATER_SCENARIO", c.scenario);
    const QDir jobs(dir.filePath("updates/jobs"));
    const auto before = jobs.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    std::optional<UpdateGuard::Activity> blocker;
    if (c.blockAfterStart) {
      // A page takes an activity once the hand-off has begun.
      QObject::connect(service.get(), &UpdateService::changed, service.get(), [&] {
        // `changed` can fire repeatedly while installing; the `!blocker` test takes just one
        // activity, so the single `endActivity()` below releases everything.
        if (service->state() == S::installing && !blocker) blocker = UpdateGuard::instance().beginActivity();
      });
    }
    test::waitFor(service->restart());
    if (blocker) {
      // The slot refers to the loop-local `blocker`, so it must be disconnected before this
      // iteration ends.
      QObject::disconnect(service.get(), &UpdateService::changed, service.get(), nullptr);
      UpdateGuard::instance().endActivity(*blocker);
    }
    EXPECT_EQ(exits, c.exits) << c.scenario;
    EXPECT_EQ(service->message(), QString::fromUtf8(c.message)) << c.scenario;
    EXPECT_EQ(service->state(), c.exits ? S::installing : S::ready) << c.scenario;

    // Names begin with a number and end in the process id; sorted by name, the last entry is the
    // job just created.
    const auto jobNames = jobs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(jobNames.size(), before + 1) << c.scenario;
    const QDir job(jobs.filePath(jobNames.last()));
    EXPECT_TRUE(jobNames.last().endsWith("-" + QString::number(QCoreApplication::applicationPid())));
    EXPECT_TRUE(QFile::exists(job.filePath(updaterProgramName()))) << "each job runs its own copy";
    EXPECT_EQ(QFile::exists(job.filePath("cancel")), c.cancelFile) << c.scenario;
    if (c.cancelFile) {
      EXPECT_EQ(readFile(job.filePath("cancel")), "cancel");
    }
    if (QString(c.scenario) == "ready") {
      // The updater writes this file from its own process, possibly after `restart()` has
      // returned, hence the wait.
      ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(job.filePath("arguments.txt")); }));
      const auto arguments = QString::fromUtf8(readFile(job.filePath("arguments.txt"))).split('\n', Qt::SkipEmptyParts);
      // The version argument is built from "2025.03.07" and code 12: leading zeros are dropped and
      // the code becomes the fourth part, giving 2025.3.7.12.
      EXPECT_EQ(arguments, QStringList({"--broker", "--installer", QDir::toNativeSeparators(installerPath()),
                                        "--install-dir", QDir::toNativeSeparators(config().installDirectory),
                                        "--parent-pid", QString::number(QCoreApplication::applicationPid()),
                                        "--version", "2025.3.7.12", "--sha256", sha256Hex(installer), "--size",
                                        QString::number(installer.size()), "--job-dir",
                                        QDir::toNativeSeparators(job.absolutePath())}));
      if (c.cancelFile) {
        EXPECT_TRUE(test::waitUntil([&] { return readFile(job.filePath("status.json")).contains("cancelled"); }))
            << "the updater gave up on the cancel file";
      }
    }
    if (c.exits) {
      // Back to a state a user could act in for the next case.
      writeFile(job.filePath("cancel"), "cancel");
      // After an exit the service remains in installing. A fresh one finds the installer on disk
      // and is ready again without a download.
      service.reset();
      makeService();
    }
  }
}

// No updater was copied into the install directory. The hand-off must stop before it creates a job
// directory, and the downloaded update stays ready for another try.
TEST_F(UpdateServiceTest, AMissingUpdaterStartsNothing) {
  makeService();
  test::waitFor(service->restart());
  EXPECT_EQ(service->state(), S::ready);
  EXPECT_EQ(service->message(), "安装未开始：升级助手缺失，请手动安装最新版");
  EXPECT_FALSE(QDir(dir.filePath("updates/jobs")).exists());
  EXPECT_EQ(exits, 0);
}

// The second constructor argument is asked before network use. While it says no, even an explicit
// check ends idle without a request; once it says yes, the service gets to ready without another
// call from the test.
TEST_F(UpdateServiceTest, NothingGoesOutBeforeTheNetworkIsAllowed) {
  bool allowed = false;
  service = std::make_unique<UpdateService>(config(), [&] { return allowed; });
  service->start([] {});
  QTest::qWait(150);
  test::waitFor(service->check());
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_EQ(service->state(), S::idle);
  allowed = true;
  EXPECT_TRUE(test::waitUntil([&] { return service->state() == S::ready; }));
}

// Disposing in the middle of a check must still let the waiting task finish, but its outcome may
// no longer be published as failed or ready.
TEST_F(UpdateServiceTest, DisposalFreezesTheState) {
  installerHandler = [this](const test::StaticFileRequest&) {
    return test::StaticFileResponse{.body = installer, .omitContentLength = true, .cutAfter = -1};
  };
  service = std::make_unique<UpdateService>(config());
  auto running = service->check();
  service->dispose();
  test::waitFor(std::move(running));
  EXPECT_NE(service->state(), S::failed);
  EXPECT_NE(service->state(), S::ready);
  test::waitFor(service->check());  // nothing once disposed
}

}  // namespace
