/*
 * Supplies a page with the question groups of one grouping. The chosen filter picks a provider
 * from the kind's family, and each notification from it makes update() read the value again and
 * rebuild the rows. A row number coming back from the page is an index into groups_, so groups_
 * and rows_ have to be cleared and filled together.
 */
#include "ui/widgets/question_groups/question_groups_page_model.h"

#include "data/storage/subject_providers.h"
#include "ui/navigation/question_collection_routes.h"
#include "utils/friendly_error.h"

namespace pellbrook {

QuestionGroupsPageModel::QuestionGroupsPageModel(Kind kind, QObject* parent)
    : PageModel(parent), kind_(std::move(kind)) {}

QuestionGroupsPageModel::QuestionGroupsPageModel(Kind kind, std::shared_ptr<state::Container> container,
                                                 AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent), kind_(std::move(kind)) {}

void QuestionGroupsPageModel::pageReady() { watchGrouping(); }

// Nothing is read here: the old groups go at once, and update() is the one place that fills
// groups_ again.
void QuestionGroupsPageModel::signedInUserChanged() {
  groups_.clear();
  rows_.clear();
  showLoading();
  emit changed();
}

void QuestionGroupsPageModel::watchGrouping() {
  // The grouping no longer watched is dropped; coming back to it reads it again.
  stopListening();
  groups_.clear();
  rows_.clear();
  if (!hasContainer()) return;
  // filter_ decides which provider is read, so it has to be set before this runs.
  const auto provider = (*kind_.family)(filter_);
  if (kind_.userData) {
    listenToUserData(provider, [this](const auto&) { update(); });
  } else {
    listen(provider, [this](const auto&) { update(); });
  }
  // Shows a value that is already there without waiting for the first notification.
  update();
}

void QuestionGroupsPageModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read((*kind_.family)(filter_));
  // While a value has neither data nor an error, the groups read before are kept.
  if (value.hasData()) groups_ = value.value();
  showAsyncRows(
      value, [this](const QuestionGroup& g) { return rowOf(g); },
      [](const auto& failed) { return friendlyErrorMessage(failed.error()); }, rows_);
  // A failed reload offers none of the groups read before.
  if (value.hasError()) {
    groups_.clear();
    rows_.clear();
  }
  emit changed();
}

QVariantMap QuestionGroupsPageModel::rowOf(const QuestionGroup& g) const {
  return QVariantMap{{QStringLiteral("id"), g.id},
                     {QStringLiteral("name"), g.name},
                     {QStringLiteral("subtitle"), countLabel(g)},
                     {QStringLiteral("count"), g.count}};
}

QString QuestionGroupsPageModel::countLabel(const QuestionGroup& g) const { return kind_.countLabel.arg(g.count); }

void QuestionGroupsPageModel::selectFilter(int index) {
  // The index is cast straight to the grouping, so its range is checked first. Choosing the
  // current filter again starts no new read.
  if (index < 0 || index > 2 || index == filterIndex()) return;
  filter_ = static_cast<QuestionGrouping>(index);
  watchGrouping();
}

void QuestionGroupsPageModel::reload() {
  // Invalidated before update() reads, so that the read asks for the grouping anew.
  container()->invalidate((*kind_.family)(filter_));
  update();
}

// The pointer leads into groups_ and holds only until the next update, so use it at once and do
// not store it. The status test matters because groups_ may still hold earlier groups while the
// page is not ready.
const QuestionGroup* QuestionGroupsPageModel::groupAt(int row) const {
  if (row < 0 || row >= static_cast<int>(groups_.size()) || pageStatus() != PageStatus::Ready) return nullptr;
  return &groups_[static_cast<size_t>(row)];
}

void QuestionGroupsPageModel::practiseGroup(int row) {
  const QuestionGroup* group = groupAt(row);
  if (!group || !hasContainer()) return;
  const auto& subject = container()->read(currentSubjectProvider)->subject();
  if (!subject) return;
  goToPracticeSession(router(), group->questionIds, group->name, subject->id);
}

void QuestionGroupsPageModel::reviewGroup(int row) {
  const QuestionGroup* group = groupAt(row);
  if (!group) return;
  // Unlike practising, reviewing needs no current subject.
  pushQuestionGroupReview(router(), group->name, group->questionIds, kind_.reviewDescription.arg(group->count),
                          kind_.practiceTitle);
}

}  // namespace pellbrook
