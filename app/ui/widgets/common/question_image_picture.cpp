/*
 * Paints a question image from a picture decoded to the width at which the item is shown. Changes
 * of the state, the item's width, its window or the pixel ratio all lead to `scheduleDecode`,
 * which starts a background decode only if the bytes or the target width differ from the last
 * request. Each request gets a new generation number, and a result with an older number is thrown
 * away.
 */
#include "ui/widgets/common/question_image_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QQuickWindow>

#include <cmath>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/async/run_blocking.h"

namespace pellbrook {

QuestionImagePicture::QuestionImagePicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void QuestionImagePicture::setImageState(QuestionImageState* state) {
  if (state == state_) return;
  QObject::disconnect(stateConnection_);
  state_ = state;
  if (state_) {
    stateConnection_ =
        connect(state_, &QuestionImageState::stateChanged, this, &QuestionImagePicture::scheduleDecode);
  }
  emit imageStateChanged();
  scheduleDecode();
}

void QuestionImagePicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // The decode size depends on the width alone; a new height only changes how the picture is
  // fitted when painted.
  if (newGeometry.width() != oldGeometry.width()) scheduleDecode();
}

void QuestionImagePicture::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) scheduleDecode();
}

// Uses nothing but its arguments, as it runs outside the UI thread.
QImage QuestionImagePicture::decode(const QByteArray& bytes, std::optional<int> width) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize own = reader.size();
  if (width && own.isValid() && own.width() > 0 && own.height() > 0) {
    // Keeps the proportions: 1600 by 900 at width 800 gives height 450. At least 1, since a very
    // flat image could round to 0.
    const int height = std::max(1, int(std::lround(double(own.height()) * *width / own.width())));
    reader.setScaledSize(QSize(*width, height));
  }
  return reader.read();
}

void QuestionImagePicture::scheduleDecode() {
  const QByteArray bytes = state_ ? state_->bytes() : QByteArray();
  if (bytes.isEmpty() || width() <= 0) return;
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const std::optional<int> target = questionImageDecodeWidth(width(), ratio);
  // Compares the buffer address rather than the content, which is cheap for large images.
  // `wantedBytes_` keeps a share of that buffer, so its address cannot be reused for other data.
  if (hasWanted_ && target == wantedWidth_ && bytes.constData() == wantedBytes_.constData() &&
      bytes.size() == wantedBytes_.size()) {
    return;
  }
  hasWanted_ = true;
  wantedBytes_ = bytes;
  wantedWidth_ = target;
  launch(decodeInBackground(bytes, target, ++generation_), QStringLiteral("题目图片解码"));
}

QCoro::Task<> QuestionImagePicture::decodeInBackground(QByteArray bytes, std::optional<int> width, int generation) {
  auto alive = guardOf(this);
  auto decoding = runOffUiThread([bytes, width] { return decode(bytes, width); });
  QImage image = co_await std::move(decoding);
  // The item may be gone after the wait, so `alive` has to be tested before any member is read.
  if (!alive || generation != generation_) co_return;
  broken_ = image.isNull();
  // A failed decode leaves the earlier picture in place, but `paint` draws nothing while `broken_`
  // is set.
  if (!broken_) picture_ = std::move(image);
  decodedWidth_ = width.value_or(picture_.width());
  emit pictureChanged();
  update();
}

void QuestionImagePicture::paint(QPainter* painter) {
  if (picture_.isNull() || broken_) return;
  // Fits the whole picture and centres it: 400 by 300 in a 200 by 200 item is drawn 200 by 150,
  // starting 25 from the top.
  const QSizeF fitted = QSizeF(picture_.size()).scaled(size(), Qt::KeepAspectRatio);
  const QRectF target((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0, fitted.width(),
                      fitted.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(target, picture_);
}

}  // namespace pellbrook
