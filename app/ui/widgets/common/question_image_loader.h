#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "utils/lru_cache.h"

class QNetworkAccessManager;

namespace pellbrook {

struct QuestionImageData {
  QByteArray bytes;
  std::optional<double> aspectRatio;  // decoded from the bytes, valid or none
};

// One load of one source, shared by every image view of that source.
class QuestionImageLoad : public QObject {
  Q_OBJECT
 public:
  enum class Status { Pending, Ready, Failed };
  Status status() const { return status_; }
  const QuestionImageData& data() const { return data_; }
  const QString& errorText() const { return errorText_; }

  void resolve(QuestionImageData data);
  void fail(QString errorText);

 signals:
  void finished();

 private:
  Status status_ = Status::Pending;
  QuestionImageData data_;
  QString errorText_;
};
using QuestionImageLoadPtr = std::shared_ptr<QuestionImageLoad>;

// Pictures of question HTML are fetched by a client of their own: no base
// address, no headers, no token. Statuses 200 to 399 count as success.
class QuestionImageHttpClient : public QObject {
  Q_OBJECT
 public:
  struct Options {
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{20000};
  };
  explicit QuestionImageHttpClient(QObject* parent = nullptr);
  explicit QuestionImageHttpClient(Options options, QObject* parent = nullptr);

  // The body's bytes; throws ApiError on a time-out, a network failure or
  // another status.
  QCoro::Task<QByteArray> get(QString url);

 private:
  Options options_;
  QNetworkAccessManager* network_;
};

// The process-wide caches behind every question image, and its loads.
class QuestionImagePipeline {
 public:
  static constexpr std::size_t kFutureCapacity = 36;
  static constexpr std::size_t kLoadedCapacity = 36;
  static constexpr std::size_t kAspectRatioCapacity = 256;

  static QuestionImagePipeline& instance();
  // Empties the caches and swaps the HTTP client (nullptr: the default one).
  static void resetForTesting(std::shared_ptr<QuestionImageHttpClient> client = nullptr);

  // Each counts as a use of the entry.
  std::optional<QuestionImageData> loadedImage(const QString& source);
  std::optional<double> cachedAspectRatio(const QString& source);
  // The one load of `source`: the cached one, else a new one. A failed load
  // leaves the cache so that the next view tries again.
  QuestionImageLoadPtr loadImageData(const QString& source);
  void rememberAspectRatio(const QString& source, double ratio);

  const LruCache<QString, QuestionImageLoadPtr>& futureCache() const { return futures_; }
  const LruCache<QString, QuestionImageData>& loadedCache() const { return loaded_; }
  const LruCache<QString, double>& aspectRatioCache() const { return ratios_; }

 private:
  QuestionImagePipeline();
  QCoro::Task<> fetchImageData(QString source, QuestionImageLoadPtr load);
  QuestionImageHttpClient& httpClient();

  LruCache<QString, QuestionImageLoadPtr> futures_{kFutureCapacity};
  LruCache<QString, QuestionImageData> loaded_{kLoadedCapacity};
  LruCache<QString, double> ratios_{kAspectRatioCapacity};
  std::shared_ptr<QuestionImageHttpClient> client_;
};

// The bytes of a source: a data URI in Base64, else a download.
QCoro::Task<QByteArray> loadQuestionImageBytes(QString source, QuestionImageHttpClient& client);

// Width ÷ height read from the image header without decoding the pixels;
// nothing (and a log line) when the header cannot be read.
std::optional<double> decodeQuestionImageAspectRatio(const QByteArray& bytes);

// The pixel width to decode a picture shown `logicalWidth` wide: that width in
// device pixels, rounded, from 1 to 2048; nothing (its own size) when the
// width is not finite.
std::optional<int> questionImageDecodeWidth(double logicalWidth, double devicePixelRatio);

}  // namespace pellbrook
