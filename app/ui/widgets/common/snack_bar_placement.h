#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickWindow;

namespace pellbrook {

// Where a snack bar of `bar` size goes in `area`: centred at the bottom,
// `bottomSpacing` above the edge, unless it would cover `avoid` (the control
// the message is about); then just above that control, or just below it when
// there is no room above, or at the top.
QPointF snackBarPosition(const QRectF& area, const QSizeF& bar, qreal bottomSpacing,
                         const std::optional<QRectF>& avoid);

// Follows the window of `area` to know what the user last pressed, or last
// activated with Enter or Space: the control a message most likely reports
// on. A snack bar takes it as its cause when it is shown and stays clear of it.
class SnackBarPlacement : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
  // The bar's size and its room above the area's bottom edge.
  Q_PROPERTY(QSizeF barSize READ barSize WRITE setBarSize NOTIFY placeChanged)
  Q_PROPERTY(qreal bottomSpacing READ bottomSpacing WRITE setBottomSpacing NOTIFY placeChanged)
  // The cause taken by the last captureCause(), in the area's coordinates;
  // empty when there is none.
  Q_PROPERTY(QRectF cause READ cause NOTIFY placeChanged)
  // Where the bar goes, in the area's coordinates.
  Q_PROPERTY(QPointF position READ position NOTIFY placeChanged)

 public:
  explicit SnackBarPlacement(QObject* parent = nullptr);
  ~SnackBarPlacement() override;

  QQuickItem* area() const { return area_; }
  void setArea(QQuickItem* area);
  QSizeF barSize() const { return barSize_; }
  void setBarSize(const QSizeF& size);
  qreal bottomSpacing() const { return bottomSpacing_; }
  void setBottomSpacing(qreal spacing);
  QRectF cause() const { return cause_; }
  QPointF position() const;

  // Takes the last pressed or key-activated control as the cause of the
  // message being shown now.
  Q_INVOKABLE void captureCause();

 signals:
  void areaChanged();
  void placeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followWindow();

  QPointer<QQuickItem> area_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> keyControl_;   // active focus at the last Enter / Space
  std::optional<QPointF> pressPoint_;  // scene position of the last press
  QPointer<QQuickItem> pressControl_;  // the item that took it
  bool pressIsLatest_ = false;
  QRectF cause_;
  QSizeF barSize_;
  qreal bottomSpacing_ = 16;
};

}  // namespace pellbrook
