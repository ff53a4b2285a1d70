/*
 * Talks to the flash-card review server over plain JSON. Public calls build a query or a body and
 * hand it to `send`, which makes the request, sorts out failures by status and gives back a JSON
 * object. The two card lists share `cardList`, which checks that object and reads the cards, while
 * the figures and the study logs do their own checks. A bad status surfaces as ApiError, and a
 * reply of the wrong shape mostly as ServiceError.
 */
#include "data/areas/srs/srs_api_service.h"

#include <QUrl>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/api/json_http_client.h"
#include "data/api/reply_reading.h"

namespace pellbrook {
namespace {

// One text per call, used for each ServiceError it raises, so the text tells which request failed
// but not which check.
const QString kReviewFailure = QStringLiteral("Failed to load review cards");
const QString kNewFailure = QStringLiteral("Failed to load new cards");
const QString kStatsFailure = QStringLiteral("Failed to load user stats");
const QString kSubmitFailure = QStringLiteral("Failed to submit study logs");

}  // namespace

SrsApiService::SrsApiService(QString baseUrl) : SrsApiService(std::move(baseUrl), Options()) {}

SrsApiService::SrsApiService(QString baseUrl, Options options)
    : baseUrl_(std::move(baseUrl)),
      options_(options),
      client_(std::make_shared<JsonHttpClient>(JsonHttpClient::Limits{options.connectTimeout, options.receiveTimeout})) {}

SrsApiService::~SrsApiService() = default;

// The verb follows from `body`: null sends a GET, and an object, even an empty one, a POST.
// `method` only names the request in the ApiError, so callers must pass the one that fits the
// body.
QCoro::Task<SrsApiService::Answer> SrsApiService::send(QString method, QString path, QUrlQuery query, Json body,
                                                        QString failure,
                                                        QList<std::pair<QByteArray, QByteArray>> headers) {
  QUrl url(baseUrl_ + path);
  if (!query.isEmpty()) url.setQuery(query);
  // A body makes the request a POST.
  JsonHttpRequest request = JsonHttpRequest::json(body.is_null() ? QStringLiteral("GET") : QStringLiteral("POST"), url, body);
  for (const auto& pair : headers) request.headers.append(pair);
  // A copy in the coroutine's own frame keeps the client alive while the reply is awaited; no
  // member is touched after that.
  const std::shared_ptr<JsonHttpClient> client = client_;
  auto sending = client->send(std::move(request));
  const JsonHttpReply reply = co_await std::move(sending);
  const int status = reply.status;
  // Read before the status check so that an ApiError can carry the server's parsed body as well.
  const auto json = reply.json();
  if (status < 200 || status > 299) {
    throw ApiError(ApiError::Kind::BadResponse, ApiError::Request{method, url.toString()},
                   ApiError::Response{status, reply.body, json ? *json : Json()},
                   QStringLiteral("status code %1").arg(status));
  }
  if (!json || !json->is_object()) throw ServiceError(failure);
  co_return Answer{status, *json};
}

// `listKey` is kept as a bare pointer across the wait, so it must outlive the call, as a string
// literal does.
QCoro::Task<std::vector<SrsCard>> SrsApiService::cardList(QString path, QUrlQuery query, const char* listKey,
                                                          QString failure) {
  auto sending = send(QStringLiteral("GET"), std::move(path), std::move(query), Json(), failure);
  const Answer answer = co_await std::move(sending);
  if (!succeeded(answer.body)) throw ServiceError(failure);
  const auto list = answer.body.find(listKey);
  if (list == answer.body.end() || !list->is_array()) throw ServiceError(failure);
  std::vector<SrsCard> cards;
  cards.reserve(list->size());
  // A card that cannot be read throws out of the loop and fails the whole list; an empty array
  // gives an empty result.
  for (const Json& entry : *list) cards.push_back(SrsCard::fromJson(entry));
  co_return cards;
}

QCoro::Task<std::vector<SrsCard>> SrsApiService::getReviewCards(QString deckId) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("deckId"), deckId);
  query.addQueryItem(QStringLiteral("pageSize"), QString::number(kPageSize));
  auto loading = cardList(QStringLiteral("/v1/srs/review-cards"), query, "cards", kReviewFailure);
  co_return co_await std::move(loading);
}

QCoro::Task<std::vector<SrsCard>> SrsApiService::getNewCards(QString deckId) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("deckId"), deckId);
  query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
  auto loading = cardList(QStringLiteral("/v1/srs/new-cards"), query, "data", kNewFailure);
  co_return co_await std::move(loading);
}

QCoro::Task<SrsUserStats> SrsApiService::getUserStats() {
  auto sending = send(QStringLiteral("GET"), QStringLiteral("/v1/srs/stats"), {}, Json(), kStatsFailure);
  const Answer answer = co_await std::move(sending);
  if (!succeeded(answer.body)) throw ServiceError(kStatsFailure);
  const auto data = answer.body.find("data");
  if (data == answer.body.end() || !data->is_object()) throw ServiceError(kStatsFailure);
  co_return SrsUserStats::fromJson(*data);
}

// The batch counts as taken on the status alone, without `succeeded`. A 200 whose body is no JSON
// object still throws, from `send`, so the caller treats that batch as not taken.
QCoro::Task<> SrsApiService::submitStudyLogs(std::vector<SrsStudyLog> logs, QString idempotencyKey) {
  Json list = Json::array();
  for (const SrsStudyLog& log : logs) list.push_back(log.toJson());
  Json body = Json::object();
  body["logs"] = std::move(list);
  QList<std::pair<QByteArray, QByteArray>> headers;
  if (!idempotencyKey.isEmpty()) headers.append({QByteArrayLiteral("Idempotency-Key"), idempotencyKey.toUtf8()});
  auto sending = send(QStringLiteral("POST"), QStringLiteral("/v1/srs/study-logs/batch"), {}, std::move(body),
                      kSubmitFailure, std::move(headers));
  const Answer answer = co_await std::move(sending);
  // Any other success status (201 included) means the batch was not taken as sent.
  if (answer.status != 200) throw ServiceError(kSubmitFailure);
}

}  // namespace pellbrook
