#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "data/api/question_image_http_client.h"
#include "utils/lru_cache.h"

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

// Width ÷ height read from the image header without decoding the pixels;
// nothing (and a log line) when the header cannot be read.
std::optional<double> decodeQuestionImageAspectRatio(const QByteArray& bytes);

// The pixel width to decode a picture shown `logicalWidth` wide: that width in
// device pixels, rounded, from 1 to 2048; nothing (its own size) when the
// width is not finite.
std::optional<int> questionImageDecodeWidth(double logicalWidth, double devicePixelRatio);

}  // namespace pellbrook
