/*
 * Builds requests and sends them through a network manager that the client and its running calls
 * own together. A send starts the reply, ties cancellation to it and waits under two time-outs,
 * then throws an ApiError or returns status and body. Closing drops only the client's share, so
 * the manager lives until the last running call ends.
 */
#include "data/api/json_http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "core/errors/api_error.h"
#include "core/json/json_input.h"
#include "data/api/timed_reply.h"

namespace pellbrook {
namespace {

// Deleted later: the last call may end inside one of the manager's signals.
// While the application object goes down (a posted event releasing the last
// client) posting would wait on the event queue's own lock: deleted at once.
void deleteManager(QNetworkAccessManager* manager) {
  if (QCoreApplication::closingDown()) {
    delete manager;
  } else {
    manager->deleteLater();
  }
}

}  // namespace

JsonHttpRequest JsonHttpRequest::json(QString method, QUrl url, const Json& body) {
  JsonHttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // A null body leaves the optional unset, while the content type is added either way.
  if (!body.is_null()) request.body = QByteArray::fromStdString(body.dump());
  request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
  return request;
}

std::optional<Json> JsonHttpReply::json() const {
  return tryParseJson(std::string_view(body.constData(), std::size_t(body.size())), json_limits::kReply);
}

JsonHttpClient::JsonHttpClient() : JsonHttpClient(Limits{}) {}

JsonHttpClient::JsonHttpClient(Limits limits) : limits_(limits), manager_(new QNetworkAccessManager, deleteManager) {}

JsonHttpClient::~JsonHttpClient() = default;

void JsonHttpClient::close() { manager_.reset(); }

QCoro::Task<JsonHttpReply> JsonHttpClient::send(JsonHttpRequest request) {
  // Taken before anything can fail, so that each error thrown below carries the method and URL.
  const ApiError::Request record{request.method, request.url.toString()};
  // Kept for the call: closing the client lets go of it, never under a running reply.
  const std::shared_ptr<QNetworkAccessManager> manager = manager_;
  if (!manager) throw ApiError(ApiError::Kind::Cancel, record, std::nullopt, QStringLiteral("the client was closed"));
  QNetworkRequest http(request.url);
  http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                   ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                   : QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
  // The comparison is exact: any method other than "POST" goes out as a GET and its body is not
  // sent. A POST without a body sends an empty one.
  QNetworkReply* reply = request.method == QLatin1String("POST") ? manager->post(http, request.body.value_or(QByteArray()))
                                                                  : manager->get(http);
  // Shared with the callback, which may outlive this coroutine's frame. Once set, a late cancel
  // leaves the ended reply alone.
  auto finished = std::make_shared<bool>(false);
  if (request.cancellation) {
    request.cancellation->onCancel([watched = QPointer<QNetworkReply>(reply), finished] {
      if (!*finished && watched) watched->abort();
    });
  }
  // Deleted later because the coroutine may resume inside one of the reply's own signals. Declared
  // after the manager, so it is let go first.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
  auto waiting = awaitReplyWithTimeouts(reply, limits_.connect, limits_.receive);
  const ReplyEnding ending = co_await std::move(waiting);
  *finished = true;
  // Must come before any use of the reply: the object is already gone, and the release keeps the
  // deleter from touching it.
  if (ending == ReplyEnding::Destroyed) {
    owner.release();
    throw ApiError(ApiError::Kind::Cancel, record, std::nullopt, QStringLiteral("the client went away"));
  }
  if (auto unanswered = unansweredReplyError(ending, reply, record)) throw *unanswered;
  JsonHttpReply answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->readAll();
  co_return answer;
}

}  // namespace pellbrook
