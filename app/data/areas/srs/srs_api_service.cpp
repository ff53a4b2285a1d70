#include "data/areas/srs/srs_api_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "core/json/json_input.h"
#include "data/api/reply_reading.h"
#include "data/api/timed_reply.h"

namespace pellbrook {
namespace {

const QString kReviewFailure = QStringLiteral("Failed to load review cards");
const QString kNewFailure = QStringLiteral("Failed to load new cards");
const QString kStatsFailure = QStringLiteral("Failed to load user stats");
const QString kSubmitFailure = QStringLiteral("Failed to submit study logs");

}  // namespace

SrsApiService::SrsApiService(QString baseUrl) : SrsApiService(std::move(baseUrl), Options()) {}

SrsApiService::SrsApiService(QString baseUrl, Options options)
    : baseUrl_(std::move(baseUrl)),
      options_(options),
      // Deleted later: the last reply may end inside one of the manager's signals.
      network_(new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); }) {}

SrsApiService::~SrsApiService() = default;

QCoro::Task<SrsApiService::Answer> SrsApiService::send(QString method, QString path, QUrlQuery query, Json body,
                                                        QString failure,
                                                        QList<std::pair<QByteArray, QByteArray>> headers) {
  QUrl url(baseUrl_ + path);
  if (!query.isEmpty()) url.setQuery(query);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  const auto network = network_;
  QNetworkReply* reply = body.is_null()
                             ? network->get(request)
                             : network->post(request, QByteArray::fromStdString(body.dump()));
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
  auto waiting = awaitReplyWithTimeouts(reply, options_.connectTimeout, options_.receiveTimeout);
  const ReplyEnding ending = co_await std::move(waiting);
  const ApiError::Request record{method, url.toString()};
  if (ending == ReplyEnding::Destroyed) {
    owner.release();
    throw ApiError(ApiError::Kind::Cancel, record, std::nullopt, QStringLiteral("request cancelled"));
  }
  if (auto unanswered = unansweredReplyError(ending, reply, record)) throw *unanswered;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray raw = reply->readAll();
  const auto json = tryParseJson(std::string_view(raw.constData(), std::size_t(raw.size())), json_limits::kReply);
  if (status < 200 || status > 299) {
    throw ApiError(ApiError::Kind::BadResponse, record, ApiError::Response{status, raw, json ? *json : Json()},
                   QStringLiteral("status code %1").arg(status));
  }
  if (!json || !json->is_object()) throw ServiceError(failure);
  co_return Answer{status, *json};
}

QCoro::Task<std::vector<SrsCard>> SrsApiService::cardList(QString path, QUrlQuery query, const char* listKey,
                                                          QString failure) {
  auto sending = send(QStringLiteral("GET"), std::move(path), std::move(query), Json(), failure);
  const Answer answer = co_await std::move(sending);
  if (!succeeded(answer.body)) throw ServiceError(failure);
  const auto list = answer.body.find(listKey);
  if (list == answer.body.end() || !list->is_array()) throw ServiceError(failure);
  std::vector<SrsCard> cards;
  cards.reserve(list->size());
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
