/*
 * Mirrors the subject list and the current subject into plain fields for the dialog. A change in
 * either provider runs refresh(), which reads both again, and subjects() builds its rows from
 * those copies. Choosing a row waits for the switch to finish before the dialog is asked to close.
 */
#include "ui/widgets/subject_selection_dialog/subject_selection_dialog_model.h"

#include <QVariantMap>

#include "constants/subject_abbreviations.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/storage/subject_providers.h"

namespace pellbrook {

SubjectSelectionDialogModel::SubjectSelectionDialogModel(state::Container& container, JourneyLookup hasJourneyCourse,
                                                         QObject* parent)
    : QObject(parent), container_(container), hasJourneyCourse_(std::move(hasJourneyCourse)) {
  subjectsSub_ = container_.listen(allSubjectsProvider, [this](const auto&) { refresh(); });
  currentSub_ = container_.listen(currentSubjectProvider, [this](const auto&) { refresh(); });
  // Fills the fields at once, before any provider reports a change.
  refresh();
}

SubjectSelectionDialogModel::~SubjectSelectionDialogModel() = default;

void SubjectSelectionDialogModel::refresh() {
  const auto value = container_.read(allSubjectsProvider);
  loading_ = value.isLoading();
  failed_ = value.hasError();
  list_ = value.hasData() ? value.value() : std::vector<Subject>{};
  const auto& current = container_.read(currentSubjectProvider)->subject();
  // An empty id stands for no current subject; subjects() tests for it, so that no row is then
  // marked.
  currentId_ = current ? current->id : QString();
  emit changed();
}

QVariantList SubjectSelectionDialogModel::subjects() const {
  QVariantList out;
  for (const auto& s : list_) {
    // Without a lookup function each subject counts as having no course; calling an empty
    // std::function would throw.
    const bool hasCourse = hasJourneyCourse_ && hasJourneyCourse_(s.id, s.name);
    out.append(QVariantMap{
        {QStringLiteral("id"), s.id},
        {QStringLiteral("name"), s.name},
        {QStringLiteral("abbreviation"), getSubjectAbbreviation(s.name)},
        {QStringLiteral("current"), !currentId_.isEmpty() && s.id == currentId_},
        {QStringLiteral("journeyClosedText"), hasCourse ? QString() : QStringLiteral("一文学完暂未开放")},
    });
  }
  return out;
}

void SubjectSelectionDialogModel::select(int row) { launch(selectRow(row), QStringLiteral("切换科目")); }

QCoro::Task<> SubjectSelectionDialogModel::selectRow(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size())) co_return;
  // Taken as a copy, because refresh() may replace list_ during the wait and the name is still
  // needed for the message.
  const Subject subject = list_[static_cast<size_t>(row)];
  auto alive = guardOf(this);
  auto notifier = container_.read(subjectSelectionProvider);
  auto selecting = notifier->selectSubject(subject);
  co_await selecting;
  // The dialog may be gone once the wait ends, and emitting would then touch a destroyed object.
  if (!alive) co_return;
  emit closeRequested();
  emit showMessage(QStringLiteral("已切换到：") + subject.name, 2000);
}

}  // namespace pellbrook
