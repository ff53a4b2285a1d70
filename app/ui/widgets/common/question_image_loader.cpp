/*
 * Loads the bytes of question images once per source and shares the result among the views. The
 * pipeline keeps three caches keyed by source: the loads, the finished data, and the aspect
 * ratios. A request returns the cached load or starts a coroutine that fetches the bytes, reads
 * the ratio, fills the caches and then settles the load.
 */
#include "ui/widgets/common/question_image_loader.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "ui/widgets/common/question_html_extensions.h"
#include "utils/log_utils.h"

namespace pellbrook {

// Only the first outcome counts, whether from here or from `fail`, so `finished` is sent at most
// once. Status and data are set before the signal, so a handler can read them at once.
void QuestionImageLoad::resolve(QuestionImageData data) {
  if (status_ != Status::Pending) return;
  data_ = std::move(data);
  status_ = Status::Ready;
  emit finished();
}

void QuestionImageLoad::fail(QString errorText) {
  if (status_ != Status::Pending) return;
  errorText_ = std::move(errorText);
  status_ = Status::Failed;
  emit finished();
}

std::optional<double> decodeQuestionImageAspectRatio(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid()) {
    LogUtils::log(QStringLiteral("读取题目图片尺寸失败: ") +
                  (reader.errorString().isEmpty() ? QStringLiteral("unknown image format") : reader.errorString()));
    return std::nullopt;
  }
  // A valid QSize may still have a zero side, which must not reach the division.
  if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
  return question_html::validAspectRatio(double(size.width()) / double(size.height()));
}

std::optional<int> questionImageDecodeWidth(double logicalWidth, double devicePixelRatio) {
  if (!std::isfinite(logicalWidth) || !std::isfinite(devicePixelRatio)) return std::nullopt;
  const double pixels = std::round(logicalWidth * devicePixelRatio);
  // Clamped before the conversion, so a huge product still fits an int: 300 at a ratio of 1.5
  // gives 450, 3000 at 2 gives 2048, and 0 gives 1.
  return int(std::clamp(pixels, 1.0, 2048.0));
}

// ---- the pipeline ----

namespace {
std::unique_ptr<QuestionImagePipeline>& pipelineSlot() {
  static std::unique_ptr<QuestionImagePipeline> slot;
  return slot;
}
}  // namespace

QuestionImagePipeline::QuestionImagePipeline() = default;

QuestionImagePipeline& QuestionImagePipeline::instance() {
  auto& slot = pipelineSlot();
  // The constructor is private, so std::make_unique could not call it.
  if (!slot) slot.reset(new QuestionImagePipeline());
  return *slot;
}

void QuestionImagePipeline::resetForTesting(std::shared_ptr<QuestionImageHttpClient> client) {
  auto& slot = pipelineSlot();
  slot.reset(new QuestionImagePipeline());
  slot->client_ = std::move(client);
}

QuestionImageHttpClient& QuestionImagePipeline::httpClient() {
  if (!client_) client_ = std::make_shared<QuestionImageHttpClient>();
  return *client_;
}

std::optional<QuestionImageData> QuestionImagePipeline::loadedImage(const QString& source) {
  return loaded_.get(source);
}

std::optional<double> QuestionImagePipeline::cachedAspectRatio(const QString& source) { return ratios_.get(source); }

void QuestionImagePipeline::rememberAspectRatio(const QString& source, double ratio) { ratios_.put(source, ratio); }

// The load returned may already be settled, and then `finished` will not come again: check
// `status` before waiting for the signal.
QuestionImageLoadPtr QuestionImagePipeline::loadImageData(const QString& source) {
  if (auto cached = futures_.get(source)) return *cached;
  auto load = std::make_shared<QuestionImageLoad>();
  // Cached before the fetch starts, so that a fetch that fails early finds the entry it has to
  // remove.
  futures_.put(source, load);
  launch(fetchImageData(source, load), QStringLiteral("题目图片加载"));
  return load;
}

QCoro::Task<> QuestionImagePipeline::fetchImageData(QString source, QuestionImageLoadPtr load) {
  // A reset (tests) replaces this pipeline: a late result must not touch it.
  QuestionImagePipeline* self = this;
  const auto current = [self] { return pipelineSlot().get() == self; };
  httpClient();  // made on first use
  // The coroutine holds its own share, so the client outlives a reset of the pipeline during the
  // download.
  std::shared_ptr<QuestionImageHttpClient> client = client_;
  try {
    auto loading = loadQuestionImageBytes(source, *client);
    QByteArray bytes = co_await std::move(loading);
    QuestionImageData data{bytes, decodeQuestionImageAspectRatio(bytes)};
    if (current()) {
      if (data.aspectRatio) rememberAspectRatio(source, *data.aspectRatio);
      // The caches are filled before the load is settled, so a handler of `finished` already finds
      // the image there.
      loaded_.put(source, data);
    }
    load->resolve(std::move(data));
  } catch (const std::exception& error) {
    // The entry may have been evicted and replaced by a newer load of the same source in the
    // meantime; only this load's own entry is removed.
    if (current() && futures_.peek(source) == load) futures_.remove(source);
    load->fail(errorText(error));
  }
}

}  // namespace pellbrook
