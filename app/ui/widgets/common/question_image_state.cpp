/*
 * Turns one image source into a status, a frame ratio and the bytes to show. Until
 * componentComplete() the setters only store their values; after it, a changed source or declared
 * ratio runs reset(), which asks the pipeline afresh. A load still pending comes back later
 * through apply(), while one that has already ended is applied within the same call.
 */
#include "ui/widgets/common/question_image_state.h"

#include "ui/widgets/common/question_html_extensions.h"
#include "utils/log_utils.h"

namespace pellbrook {

QuestionImageState::QuestionImageState(QObject* parent) : QObject(parent) {}

void QuestionImageState::setSource(const QString& source) {
  const QString trimmed = source.trimmed();
  if (trimmed == source_) return;
  source_ = trimmed;
  emit sourceChanged();
  if (complete_) reset();
}

void QuestionImageState::setDeclaredAspectRatio(qreal ratio) {
  const auto declared = question_html::validAspectRatio(ratio > 0 ? std::optional<double>(ratio) : std::nullopt);
  if (declared == declared_) return;
  declared_ = declared;
  emit declaredAspectRatioChanged();
  if (complete_) reset();
}

void QuestionImageState::setAlt(const QVariant& alt) {
  if (alt == alt_) return;
  alt_ = alt;
  emit altChanged();
}

QString QuestionImageState::failureText() const {
  const QString text = alt_.isValid() && !alt_.isNull() ? alt_.toString() : QString();
  return text.isEmpty() ? QStringLiteral("图片加载失败") : text;
}

// The declared ratio wins, then the one that came with the data, then the one remembered from the
// cache, then the default.
qreal QuestionImageState::frameRatio() const {
  if (declared_) return *declared_;
  if (data_ && data_->aspectRatio) return *data_->aspectRatio;
  if (remembered_) return *remembered_;
  return question_html::kDefaultFrameRatio;
}

void QuestionImageState::componentComplete() {
  complete_ = true;
  reset();
}

void QuestionImageState::reset() {
  // Cut before the old load is let go: others may share it, and its later finish must not be
  // applied to the new source.
  QObject::disconnect(loadConnection_);
  load_.reset();
  data_.reset();
  remembered_.reset();
  if (source_.isEmpty()) {
    status_ = Status::Failed;
    emit stateChanged();
    return;
  }
  auto& pipeline = QuestionImagePipeline::instance();
  data_ = pipeline.loadedImage(source_);
  remembered_ = declared_ ? declared_ : pipeline.cachedAspectRatio(source_);
  load_ = pipeline.loadImageData(source_);
  if (load_->status() == QuestionImageLoad::Status::Pending) {
    // Data already at hand is shown while the load runs on, instead of going back to Loading.
    status_ = data_ ? Status::Ready : Status::Loading;
    loadConnection_ = connect(load_.get(), &QuestionImageLoad::finished, this, &QuestionImageState::apply);
    emit stateChanged();
    return;
  }
  apply();
}

void QuestionImageState::apply() {
  if (!load_) return;
  QString error;
  if (load_->status() == QuestionImageLoad::Status::Ready) {
    data_ = load_->data();
  } else {
    error = load_->errorText();
  }
  // A load that ends Ready but brings no bytes counts as a failure too.
  if (load_->status() == QuestionImageLoad::Status::Failed || !data_ || data_->bytes.isEmpty()) {
    LogUtils::log(QStringLiteral("HTML 图片加载失败: ") + source_);
    LogUtils::log(QStringLiteral("HTML 图片错误: ") + error);
    status_ = Status::Failed;
  } else {
    status_ = Status::Ready;
  }
  emit stateChanged();
}

}  // namespace pellbrook
