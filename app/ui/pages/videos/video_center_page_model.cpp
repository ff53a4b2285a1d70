/*
 * Fills the course cards from the current subject and sends a chosen card to its course page. Once
 * the page is ready, update() runs straight away and again whenever the listener on
 * currentSubjectProvider fires. It rebuilds the cards, the empty text and the page status together
 * and emits changed() last, so QML reads them as one consistent set.
 */
#include "ui/pages/videos/video_center_page_model.h"

#include "data/storage/subject_providers.h"
#include "data/areas/videos/video_course_catalog.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/videos/video_course_text.h"

namespace pellbrook {

VideoCenterPageModel::VideoCenterPageModel(QObject* parent) : PageModel(parent) {}

VideoCenterPageModel::VideoCenterPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

// The limit itself counts as wide: 900 gives two columns, 899.5 gives one.
int VideoCenterPageModel::columnsFor(double width) const { return width >= kTwoColumnWidth ? 2 : 1; }

void VideoCenterPageModel::pageReady() {
  listen(currentSubjectProvider, [this](const auto&) { update(); });
  update();
}

void VideoCenterPageModel::update() {
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  const QString name = subject ? subject->name : QString();
  courses_.clear();
  for (const VideoCourse& course : VideoCourseCatalog::forSubject(name)) {
    courses_.append(QVariantMap{{QStringLiteral("id"), course.id},
                                {QStringLiteral("period"), course.period},
                                {QStringLiteral("title"), course.title},
                                {QStringLiteral("summary"), videoCourseSummary(course)}});
  }
  // A missing subject and one with an empty name share the generic wording, so the sentence always
  // has a beginning.
  emptyText_ = (subject && !subject->name.isEmpty() ? subject->name : QStringLiteral("当前科目")) +
               QStringLiteral("暂未提供视频课程");
  setPageStatus(courses_.isEmpty() ? PageStatus::Empty : PageStatus::Ready);
  emit changed();
}

void VideoCenterPageModel::openCourse(const QString& courseId) {
  if (router()) router()->push(QStringLiteral("/videos/") + courseId);
}

}  // namespace pellbrook
