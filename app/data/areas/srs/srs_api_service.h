#pragma once

// The flash-card review server's client. A client of its own: no tokens, no
// body encryption, no envelope; plain JSON to and from `/v1/srs/`.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "data/areas/srs/srs_records.h"

namespace pellbrook {

class JsonHttpClient;

class SrsApiService {
 public:
  struct Options {
    // The same limits as the API client's: a stalled server fails instead of
    // spinning for ever (Qt's own transfer time-out is off by default).
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{10000};
  };

  static constexpr int kPageSize = 20;

  // `baseUrl` without a trailing slash ("http://host/qlv4").
  explicit SrsApiService(QString baseUrl);
  SrsApiService(QString baseUrl, Options options);
  ~SrsApiService();
  SrsApiService(const SrsApiService&) = delete;
  SrsApiService& operator=(const SrsApiService&) = delete;

  const QString& baseUrl() const { return baseUrl_; }

  // The cards due for review in `deckId` (at most 20), under `cards`.
  QCoro::Task<std::vector<SrsCard>> getReviewCards(QString deckId);
  // Cards never studied in `deckId` (at most 20), under `data`.
  QCoro::Task<std::vector<SrsCard>> getNewCards(QString deckId);
  // The user's figures, under `data`.
  QCoro::Task<SrsUserStats> getUserStats();
  // One batch {"logs": [...]}; taken only when the server answers exactly 200.
  // A non-empty `idempotencyKey` goes in the "Idempotency-Key" header: the
  // same batch sent again carries the same key, and a server that took it
  // already answers without counting it twice.
  QCoro::Task<> submitStudyLogs(std::vector<SrsStudyLog> logs, QString idempotencyKey = {});

 private:
  struct Answer {
    int status = 0;
    Json body;  // always an object
  };
  // One request; throws the transport's ApiError for no answer or a status
  // outside 200 to 299, and ServiceError(`failure`) for a body that is no
  // JSON object.
  QCoro::Task<Answer> send(QString method, QString path, QUrlQuery query, Json body, QString failure,
                           QList<std::pair<QByteArray, QByteArray>> headers = {});
  QCoro::Task<std::vector<SrsCard>> cardList(QString path, QUrlQuery query, const char* listKey, QString failure);

  QString baseUrl_;
  Options options_;
  std::shared_ptr<JsonHttpClient> client_;
};

}  // namespace pellbrook
