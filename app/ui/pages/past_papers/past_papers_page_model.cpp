/*
 * Turns the past-paper list and the filter choices, all held in providers, into rows and chips for
 * QML. Chip presses go to the providers and never touch the rows here; the listeners set up in
 * pageReady() then call update(), which rebuilds everything from the current state. Opening a
 * paper looks it up in the loaded list and pushes its route.
 */
#include "ui/pages/past_papers/past_papers_page_model.h"

#include "core/async/launch.h"
#include "data/areas/past_papers/past_papers_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/pages/past_papers/paper_type_tag.h"
#include "utils/friendly_error.h"

namespace pellbrook {
namespace {

QVariantMap chip(int value, const QString& label, bool selected) {
  return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

QVariantMap paperRow(const TestPaperWithStats& paper) {
  const std::optional<MarkTone> tagTone = paperTypeTagTone(paper.typeTag);
  // An empty QVariant keeps "no tone" apart from every tone's number. With 12 of 75 questions done
  // the progress reads "12/75"; accuracy is already a percentage, so 66.666 reads "66.67%".
  return {{QStringLiteral("id"), paper.id},
          {QStringLiteral("name"), paper.displayName},
          {QStringLiteral("typeTag"), paper.typeTag},
          // The tag's tone (a MarkTone), which the theme colours.
          {QStringLiteral("tagTone"), tagTone ? QVariant(static_cast<int>(*tagTone)) : QVariant()},
          {QStringLiteral("progressText"), QStringLiteral("%1/%2").arg(paper.doCount).arg(paper.count)},
          {QStringLiteral("accuracyText"), QString::number(paper.accuracy, 'f', 2) + QLatin1Char('%')}};
}

}  // namespace

PastPapersPageModel::PastPapersPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                         QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void PastPapersPageModel::pageReady() {
  // The changed value is ignored because update() reads all the providers itself, whichever of
  // them changed.
  const auto refresh = [this](const auto&) { update(); };
  listen(pastPapersProvider, refresh);
  listen(selectedPaperTypeFilterProvider, refresh);
  listen(selectedPaperYearFilterProvider, refresh);
  listen(selectedRandomPaperYearProvider, refresh);
  listen(isAdvancedSubjectProvider, refresh);
  // Fills the page from what the providers already hold, without waiting for a change.
  update();
}

void PastPapersPageModel::update() {
  if (!hasContainer()) return;
  auto& c = *container();
  const PaperTypeFilter type = c.read(selectedPaperTypeFilterProvider)->state();
  const PaperYearFilter year = c.read(selectedPaperYearFilterProvider)->state();
  const std::optional<int> randomYear = c.read(selectedRandomPaperYearProvider)->state();

  // update() runs many times, so the chips are emptied first or they would pile up.
  typeChips_.clear();
  for (const PaperTypeFilter filter : offeredPaperTypeFilters(c.read(isAdvancedSubjectProvider))) {
    typeChips_ << chip(static_cast<int>(filter), paperTypeFilterLabel(filter), filter == type);
  }
  yearChips_.clear();
  for (const PaperYearFilter filter : {PaperYearFilter::all, PaperYearFilter::recent5, PaperYearFilter::recent10,
                                       PaperYearFilter::randomYear}) {
    QString label = paperYearFilterLabel(filter);
    // Once 2019 is drawn the chip reads "随机·2019"; before a draw it keeps its plain label.
    if (filter == PaperYearFilter::randomYear && randomYear) label = QStringLiteral("随机·%1").arg(*randomYear);
    yearChips_ << chip(static_cast<int>(filter), label, filter == year);
  }

  const auto& list = c.read(pastPapersProvider)->state();
  // A load starts afresh (another subject or user): the old papers go at once.
  if (list.isLoading()) papers_.clear();
  showAsyncRows(
      list, paperRow,
      [](const auto& value) { return QStringLiteral("加载失败: ") + friendlyErrorMessage(value.error()); }, papers_);
  emit changed();
}

void PastPapersPageModel::selectType(int value) {
  // The number comes from QML, so it is checked before the cast. The check takes thesis as the
  // last enumerator: a filter added after it would be refused until this bound moves.
  if (!hasContainer() || value < 0 || value > static_cast<int>(PaperTypeFilter::thesis)) return;
  container()->read(selectedPaperTypeFilterProvider)->set(static_cast<PaperTypeFilter>(value));
}

void PastPapersPageModel::selectYear(int value) {
  if (!hasContainer() || value < 0 || value > static_cast<int>(PaperYearFilter::randomYear)) return;
  const auto filter = static_cast<PaperYearFilter>(value);
  auto chosen = container()->read(selectedPaperYearFilterProvider);
  // The first press only sets the filter. A second one finds it set already, asks for another year
  // and returns, since setting the same choice again would express no new wish.
  if (filter == PaperYearFilter::randomYear && chosen->state() == PaperYearFilter::randomYear) {
    launch(container()->read(pastPapersProvider)->rerollRandomYear(), QStringLiteral("重新抽取年份"));
    return;
  }
  chosen->set(filter);
}

void PastPapersPageModel::reload() {
  launch(container()->read(pastPapersProvider)->refresh(), QStringLiteral("重新加载真题"));
}

void PastPapersPageModel::openPaper(const QString& id) {
  if (!hasContainer() || !router() || id.isEmpty()) return;
  const auto& list = container()->read(pastPapersProvider)->state().valueOrNull();
  if (!list) return;
  for (const TestPaperWithStats& paper : *list) {
    // Looking the id up supplies the display name for the route, and an id that has left the list
    // opens nothing.
    if (paper.id != id) continue;
    // Without a current subject the route still opens, with an empty subjectId.
    const std::optional<Subject>& subject = container()->read(currentSubjectProvider)->subject();
    router()->push(QStringLiteral("/question_bank/past_papers/nav/") + id,
                   QVariantMap{{QStringLiteral("subjectId"), subject ? subject->id : QString()},
                               {QStringLiteral("paperName"), paper.displayName}});
    return;
  }
}

}  // namespace pellbrook
