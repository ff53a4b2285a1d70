#pragma once

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "data/areas/videos/video_course_catalog.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// One video course: its header with the preview, then its sections and lessons.
// A lesson without a video yet copies the teacher's WeChat instead.
class VideoCoursePageModel : public PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString courseId READ courseId WRITE setCourseId NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString period READ period NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  // {title, lessons: [{title, hasVideo}]} per section.
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

 public:
  static inline const QString kNoVideoMessage = QStringLiteral("本节视频正在整理，老师微信已复制");

  explicit VideoCoursePageModel(QObject* parent = nullptr);
  VideoCoursePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString courseId,
                       QObject* parent = nullptr);

  const QString& courseId() const { return courseId_; }
  void setCourseId(const QString& courseId);
  QString title() const { return course_ ? course_->title : QString(); }
  QString period() const { return course_ ? course_->period : QString(); }
  QString summary() const;
  QVariantList sections() const;

  // "播放试听": the preview video, else the first lesson.
  Q_INVOKABLE void playPreview();
  Q_INVOKABLE void playLesson(int section, int lesson);

 signals:
  void changed();

 private:
  void play(const VideoLesson& lesson);
  void openPlayer(const QString& fileId, const QString& title);

  QString courseId_;
  std::optional<VideoCourse> course_;
};

}  // namespace pellbrook
