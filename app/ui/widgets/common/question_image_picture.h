#pragma once

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>

#include <optional>

#include "ui/widgets/common/question_image_state.h"

namespace pellbrook {

// Decodes a question image no wider than it is shown (its width in device
// pixels, at most 2048) off the UI thread and paints it whole, letter-boxed.
// The previous picture stays until the new one is decoded.
class QuestionImagePicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pellbrook::QuestionImageState* imageState READ imageState WRITE setImageState NOTIFY imageStateChanged)
  // The pixel width asked of the decoder; 0 before the first decode.
  Q_PROPERTY(int decodedWidth READ decodedWidth NOTIFY pictureChanged)
  Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY pictureChanged)
  // The bytes are not a picture the decoder can read.
  Q_PROPERTY(bool broken READ broken NOTIFY pictureChanged)

 public:
  explicit QuestionImagePicture(QQuickItem* parent = nullptr);

  QuestionImageState* imageState() const { return state_; }
  void setImageState(QuestionImageState* state);
  int decodedWidth() const { return decodedWidth_; }
  QSize pictureSize() const { return picture_.size(); }
  bool broken() const { return broken_; }

  void paint(QPainter* painter) override;

  // The picture decoded `width` pixels wide (its own size when none).
  static QImage decode(const QByteArray& bytes, std::optional<int> width);

 signals:
  void imageStateChanged();
  void pictureChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void scheduleDecode();
  QCoro::Task<> decodeInBackground(QByteArray bytes, std::optional<int> width, int generation);

  QPointer<QuestionImageState> state_;
  QMetaObject::Connection stateConnection_;
  QImage picture_;
  QByteArray wantedBytes_;
  std::optional<int> wantedWidth_;
  bool hasWanted_ = false;
  int decodedWidth_ = 0;
  bool broken_ = false;
  int generation_ = 0;
};

}  // namespace pellbrook
