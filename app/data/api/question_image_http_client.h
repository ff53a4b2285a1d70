#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

#include <QCoro/QCoroTask>

#include "data/api/json_http_client.h"

namespace pellbrook {

// Pictures of question HTML are fetched with no base address, no headers and
// no token, redirects followed. Statuses 200 to 399 count as success.
class QuestionImageHttpClient {
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{20000};
  };
  QuestionImageHttpClient();
  explicit QuestionImageHttpClient(Options options);

  // The body's bytes; throws ApiError on a time-out, a network failure or
  // another status.
  QCoro::Task<QByteArray> get(QString url);

 private:
  JsonHttpClient http_;
};

// The bytes of a source: a data URI in Base64, else a download.
QCoro::Task<QByteArray> loadQuestionImageBytes(QString source, QuestionImageHttpClient& client);

}  // namespace pellbrook
