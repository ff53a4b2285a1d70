/*
 * Keeps a shell tab's course and visibility in step with the current subject and the router.
 * Subject changes, stack changes and a replaced router all lead to update(), which recomputes both
 * values and signals only differences. The course key stays empty until the tab has been visible
 * once.
 */
#include "ui/pages/study_journey/software_designer_guide_tab_page_model.h"

#include "data/storage/subject_providers.h"
#include "ui/navigation/route_pages.h"

namespace pellbrook {

SoftwareDesignerGuideTabPageModel::SoftwareDesignerGuideTabPageModel(std::shared_ptr<state::Container> container,
                                                                     AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

QString SoftwareDesignerGuideTabPageModel::courseKey() const {
  return course_ && everVisible_ ? course_->key : QString();
}

QVariantMap SoftwareDesignerGuideTabPageModel::pageArguments() const {
  return course_ ? nav::studyJourneyPageArguments(*course_) : QVariantMap();
}

void SoftwareDesignerGuideTabPageModel::pageReady() {
  listen(currentSubjectProvider, [this](const auto&) { update(); });
  routerReplaced(nullptr);
}

// The argument is ignored and router() is read instead, which lets pageReady() pass nullptr for
// the first hookup.
void SoftwareDesignerGuideTabPageModel::routerReplaced(AppRouter*) {
  disconnect(routerConnection_);
  if (router()) routerConnection_ = connect(router(), &AppRouter::stacksChanged, this, [this] { update(); });
  update();
}

void SoftwareDesignerGuideTabPageModel::update() {
  std::optional<JourneyCourse> course;
  if (hasContainer()) {
    const auto& subject = container()->read(currentSubjectProvider)->subject();
    const JourneyCourse* found =
        journeyCourseForSubject(subject ? subject->id : QString(), subject ? subject->name : QString());
    if (found) course = *found;
  }
  const bool visible = router() && router()->shellShown() && router()->currentBranch() == kBranch;
  // Taken before either member changes: on the first visit the course may be the same, yet
  // courseKey() goes from empty to its key, and courseChanged must fire.
  const QString keyBefore = courseKey();
  const bool courseMoved = course != course_;
  course_ = std::move(course);
  everVisible_ = everVisible_ || visible;
  if (courseMoved || courseKey() != keyBefore) emit courseChanged();
  if (visible == visible_) return;
  visible_ = visible;
  emit changed();
}

}  // namespace pellbrook
