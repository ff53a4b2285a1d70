#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// "视频教程": the built-in video courses of the current subject, as cards.
class VideoCenterPageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  // {id, period, title, summary} per course, in catalogue order.
  Q_PROPERTY(QVariantList courses READ courses NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

 public:
  static constexpr double kTwoColumnWidth = 900;

  explicit VideoCenterPageModel(QObject* parent = nullptr);
  VideoCenterPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList courses() const { return courses_; }
  QString emptyText() const { return emptyText_; }
  // Two columns of cards from 900 pixels of width, else one.
  Q_INVOKABLE int columnsFor(double width) const;
  Q_INVOKABLE void openCourse(const QString& courseId);

 signals:
  void changed();

 protected:
  void pageReady() override;

 private:
  void update();

  QVariantList courses_;
  QString emptyText_;
};

}  // namespace pellbrook
