/*
 * Puts an ApiHttpServer behind a token check and gives the API areas what they share: routes, JSON
 * state files, the question bank and console output. start makes the data folder, has the areas
 * register their routes and then listens. Requests outside the open paths have to pass the gate,
 * which asks the check set through setAccessCheck; a route's wrapper answers with a refusal queued
 * by refuseNext or calls the area's handler. A state file is read once, when opened, and written
 * whole by save.
 */
#include "dev_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

#include "api_server_kit/test_tls.h"
#include "core/json/json_input.h"
#include "routes/web_page_routes.h"

namespace pellbrook::devserver {
namespace {

// The paths served without an access token: signing in, the flash-card
// service, whose client sends none, the files the app shows or hands to
// the system browser (market screenshots, study materials) and the hosted
// web pages (the tutorials, at the root, are told by isTutorialPath).
const QStringList& openPrefixes() {
  // Each prefix ends in a slash, so a path that merely begins with the same letters, such as
  // "/v1/authors", still needs a token.
  static const QStringList prefixes = {QStringLiteral("/v1/auth/"), QStringLiteral("/v1/srs/"),
                                        QStringLiteral("/files/"), QStringLiteral("/web-unified/")};
  return prefixes;
}

// A state file is the dev server's own, but it may have been edited by hand
// or cut short; it is read within the same depth limit as any outside JSON.
constexpr JsonLimits kStateFileLimits{512u << 20, json_limits::kMaxDepth};

// Secrets never reach the console: passwords, tokens, verification codes and
// device ids are masked (a code sent by SMS has a console line of its own).
bool isSecretKey(const QString& key) {
  // "code" counts only at the end of a name: smsCode is masked, codeList is shown.
  const QString name = key.toLower();
  return name.contains(QLatin1String("password")) || name.contains(QLatin1String("token")) ||
         name.endsWith(QLatin1String("code")) || name.contains(QLatin1String("deviceid"));
}

Json redacted(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(redacted(item));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (const auto& [key, item] : value.items()) {
    // A secret key hides its whole value, nested or not; null stays visible, so the log shows that
    // the field came without a value.
    out[key] = isSecretKey(QString::fromStdString(key)) && !item.is_null() ? Json("***") : redacted(item);
  }
  return out;
}

void printLine(const QString& line, bool highlighted = false) {
  // Reverse video only where a terminal shows it; a log file keeps plain text.
  const bool styled = highlighted && isatty(fileno(stdout));
  if (styled) std::fputs("\033[1;7m", stdout);
  std::fputs(line.toUtf8().constData(), stdout);
  if (styled) std::fputs("\033[0m", stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

StateFile::StateFile(QString path, std::function<void(const QString&)> log)
    : path_(std::move(path)), log_(std::move(log)) {
  QFile file(path_);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    // Starting empty here would let the next save replace a file whose contents may be intact.
    throw std::runtime_error("cannot read " + path_.toStdString());
  }
  const auto parsed = tryParseJson(file.readAll().toStdString(), kStateFileLimits);
  file.close();
  if (parsed && parsed->is_object()) {
    data_ = std::move(*parsed);
    return;
  }
  const QString aside = path_ + QStringLiteral(".unreadable");
  // QFile::rename does not overwrite, so an earlier set-aside copy has to go first; only the
  // latest one is kept.
  QFile::remove(aside);
  QFile::rename(path_, aside);
  if (log_) log_(QStringLiteral("状态文件无法读取，已移到 %1，重新开始").arg(aside));
}

void StateFile::save() const {
  // QSaveFile writes to a temporary file that commit puts in place, so after a failed open, a
  // short write or a failed commit the earlier file is still there.
  QSaveFile file(path_);
  const QByteArray bytes = QByteArray::fromStdString(data_.dump(2));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error("cannot write " + path_.toStdString());
  }
}

DevServer::DevServer(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), http_(new apiserver::ApiHttpServer(this)) {
  if (options_.dataDir.isEmpty()) options_.dataDir = defaultDataDir();
  // A dev server runs for hours; the console is its record.
  http_->setRecording(false);
  http_->setObserver([this](const ServerRequest& request) { logRequest(request); });
  http_->setRefusalObserver([this](const ServerRequest& head, const ServerReply& refusal) {
    log(QStringLiteral("已拒绝 %1 %2: %3 %4")
            .arg(head.method.isEmpty() ? QStringLiteral("?") : head.method, head.path)
            .arg(refusal.status)
            .arg(QString::fromStdString(refusal.json.value("msg", std::string()))));
  });
  http_->setGate([this](const ServerRequest& request) -> std::optional<ServerReply> {
    for (const QString& open : openPrefixes()) {
      if (request.path.startsWith(open)) return std::nullopt;
    }
    if (isTutorialPath(request)) return std::nullopt;
    // The gate keeps only the verdict: a handler that needs the Caller has to call checkAccess
    // itself.
    auto access = checkAccess(request);
    if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
    return std::nullopt;
  });
}

DevServer::~DevServer() = default;

bool DevServer::start(QString* error) {
  if (!QDir().mkpath(options_.dataDir)) {
    if (error) *error = QStringLiteral("cannot create the data folder ") + options_.dataDir;
    return false;
  }
  // Routes go in after the folder exists, as areas open state files there, and only once, so that
  // start can be called again after a failed listen.
  if (!installed_) {
    installAllRoutes(*this);
    installed_ = true;
  }
  if (!http_->listen(options_.port, error)) return false;
  log(QStringLiteral("监听 %1 ，数据目录 %2").arg(baseUrl(), QDir::toNativeSeparators(options_.dataDir)));
  if (options_.tlsPort) {
    if (!http_->listenTls(*options_.tlsPort, apiserver::testTlsConfiguration(), error)) return false;
    log(QStringLiteral("网页 %1/web-unified/ （测试证书）").arg(http_->tlsOrigin()));
    log(QStringLiteral("模拟机考页面 %1/web-unified/mock-exam/index.html ，证书公钥 SPKI %2")
            .arg(http_->tlsOrigin(), QString::fromLatin1(apiserver::kTestTlsSpkiPin)));
  }
  return true;
}

void DevServer::route(const QString& method, const QString& pattern, apiserver::ApiHttpServer::Handler handler,
                      qsizetype maxBodyBytes) {
  http_->route(method, pattern,
               [this, handler = std::move(handler)](const ServerRequest& request) -> ServerReply {
                 // Looked up on each request by its actual path, so refuseNext also works on
                 // routes already registered. With a count of 2 the next two requests are refused
                 // and the third reaches the handler.
                 auto refusal = refusals_.find(request.path);
                 if (refusal == refusals_.end() || refusal->count <= 0) return handler(request);
                 --refusal->count;
                 log(QStringLiteral("已拒绝 %1（按要求）").arg(request.path));
                 ServerReply reply = ServerReply::refuse(refusal->message);
                 reply.status = refusal->status;
                 return reply;
               },
               maxBodyBytes);
}

void DevServer::refuseNext(const QString& path, int count, const QString& message, int status) {
  // Replaces whatever was left for the path; a count of 0 cancels it.
  refusals_[path] = {count, message, status};
}

std::variant<Caller, ServerReply> DevServer::checkAccess(const ServerRequest& request) const {
  // Until a check is set, every token is refused.
  if (!accessCheck_) return ServerReply::authError(QStringLiteral("access_expired"));
  return accessCheck_(request);
}

// Each call reads the file into a separate document, and two documents of the same name would
// overwrite each other's saves; areas that share one use sharedStateFile.
std::unique_ptr<StateFile> DevServer::stateFile(const QString& name) const {
  return std::make_unique<StateFile>(QDir(options_.dataDir).filePath(name + QStringLiteral(".json")),
                                     [this](const QString& line) { log(line); });
}

StateFile& DevServer::sharedStateFile(const QString& name) {
  // The map owns the file for the server's lifetime, so the returned reference stays valid as more
  // names are added.
  auto& file = sharedFiles_[name];
  if (!file) file = stateFile(name);
  return *file;
}

const SeedBank& DevServer::seedBank() {
  if (!seedBank_) seedBank_ = std::make_unique<SeedBank>(options_.dataDir);
  return *seedBank_;
}

void DevServer::log(const QString& line) const {
  const QString text = QStringLiteral("[dev-server] ") + line;
  if (options_.log) {
    options_.log(text);
  } else {
    printLine(text);
  }
}

void DevServer::notice(const QString& line) const {
  const QString text = QStringLiteral("[dev-server] >>> ") + line + QStringLiteral(" <<<");
  if (options_.log) {
    options_.log(text);
  } else {
    printLine(text, true);
  }
}

void DevServer::logRequest(const ServerRequest& request) const {
  QString line = request.method + QLatin1Char(' ') + request.path;
  if (!request.query.isEmpty()) line += QLatin1Char('?') + request.query.toString(QUrl::FullyDecoded);
  if (!request.rawBody.isEmpty()) {
    line += request.encrypted ? QStringLiteral(" (已解密) ") : QStringLiteral(" (明文) ");
    // A body that arrived but has no parsed form is shown as a placeholder, not raw, since masking
    // works on parsed JSON only.
    line += request.body.is_null() ? QStringLiteral("<无法解读的请求体>")
                                   : QString::fromStdString(redacted(request.body).dump());
  }
  log(line);
}

QString defaultDataDir() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // writableLocation returns an empty string when it can determine no location; the temporary
  // folder is used then.
  return QDir(base.isEmpty() ? QDir::tempPath() : base).filePath(QStringLiteral("pellbrook-dev-server"));
}

}  // namespace pellbrook::devserver
