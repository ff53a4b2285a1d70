/*
 * Presents one catalogue course and decides what choosing the preview or a lesson does.
 * setCourseId() keeps a copy of the course, and the getters read from it, giving empty values
 * while no course was found. A video ends in openPlayer(); a lesson without one goes through
 * play() to the clipboard and a message instead.
 */
#include "ui/pages/videos/video_course_page_model.h"

#include "core/platform/clipboard.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/videos/video_course_text.h"

namespace pellbrook {

VideoCoursePageModel::VideoCoursePageModel(QObject* parent) : PageModel(parent) {}

VideoCoursePageModel::VideoCoursePageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QString courseId, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  setCourseId(courseId);
  componentComplete();
}

void VideoCoursePageModel::setCourseId(const QString& courseId) {
  // The same id is skipped only if its course was found; an id the catalogue did not know is
  // looked up again.
  if (courseId_ == courseId && course_) return;
  courseId_ = courseId;
  course_ = VideoCourseCatalog::byId(courseId);
  emit changed();
}

QString VideoCoursePageModel::summary() const { return course_ ? videoCourseSummary(*course_) : QString(); }

QVariantList VideoCoursePageModel::sections() const {
  QVariantList out;
  if (!course_) return out;
  for (const VideoSection& section : course_->sections) {
    QVariantList lessons;
    for (const VideoLesson& lesson : section.lessons) {
      lessons.append(QVariantMap{{QStringLiteral("title"), lesson.title},
                                 {QStringLiteral("hasVideo"), lesson.hasVideo()}});
    }
    out.append(QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("lessons"), lessons}});
  }
  return out;
}

void VideoCoursePageModel::playPreview() {
  if (!course_) return;
  if (const auto preview = course_->previewVideo()) {
    openPlayer(*preview, course_->title + QStringLiteral("试听"));
    return;
  }
  // Only the first section is tried: if it has no lessons, nothing happens, even when later
  // sections have some.
  if (!course_->sections.empty() && !course_->sections.front().lessons.empty()) {
    play(course_->sections.front().lessons.front());
  }
}

void VideoCoursePageModel::playLesson(int section, int lesson) {
  // Both indices are positions in the lists sections() returns. With two sections, 0 and 1 pass
  // while -1 and 2 are ignored.
  if (!course_ || section < 0 || section >= static_cast<int>(course_->sections.size())) return;
  const auto& lessons = course_->sections[section].lessons;
  if (lesson < 0 || lesson >= static_cast<int>(lessons.size())) return;
  play(lessons[lesson]);
}

void VideoCoursePageModel::play(const VideoLesson& lesson) {
  if (lesson.hasVideo()) {
    openPlayer(lesson.fileId, lesson.title);
    return;
  }
  // The copy comes first because the message tells the user it has already been made.
  container()->read(clipboardProvider)->setText(course_->contactWeChat);
  showMessage(kNoVideoMessage);
}

void VideoCoursePageModel::openPlayer(const QString& fileId, const QString& title) {
  if (!router()) return;
  router()->push(QStringLiteral("/videos/player"),
                 QVariantMap{{QStringLiteral("fileId"), fileId}, {QStringLiteral("title"), title}});
}

}  // namespace pellbrook
