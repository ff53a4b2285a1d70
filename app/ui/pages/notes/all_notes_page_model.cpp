/*
 * Lists the notes' drawings as rows for QML and opens or practises the question behind a row.
 * update() reads the provider and fills entries_ and rows_ from the same value, in the same order,
 * because QML hands back only a row number, which entryAt() looks up in entries_. reload() drops
 * the provider's value and reads it again.
 */
#include "ui/pages/notes/all_notes_page_model.h"

#include "core/time/shown_time.h"
#include "ui/navigation/question_collection_routes.h"
#include "ui/widgets/drawing_board/draft_json.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {

AllNotesPageModel::AllNotesPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                     QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void AllNotesPageModel::pageReady() {
  // The drawings are this device's, not the signed-in user's.
  listen(allNotesForSubjectProvider, [this](const auto&) { update(); });
  update();
}

QString AllNotesPageModel::drawingSummary(const QString& storedDrawing) {
  try {
    // An unreadable drawing is caught here and gets its own text, so it does not keep the other
    // rows from showing.
    const size_t strokes = decodeDraft(storedDrawing).size();
    return strokes == 0 ? QStringLiteral("草稿纸：空白") : QStringLiteral("草稿纸：%1 笔").arg(strokes);
  } catch (const std::exception&) {
    return QStringLiteral("草稿纸：无法读取");
  }
}

void AllNotesPageModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read(allNotesForSubjectProvider);
  // Without data the old entries stay, but entryAt() hands none out until the page is ready again.
  if (value.hasData()) entries_ = value.value();
  showAsyncRows(
      value,
      [](const NoteWithQuestion& e) {
        // The question names the card: the stored drawing is JSON, not words.
        return QVariantMap{
            {QStringLiteral("questionId"), e.question.id()},
            {QStringLiteral("title"), questionContentToPlainText(decodeQuestionContent(e.question.title()))},
            {QStringLiteral("drawing"), drawingSummary(e.note.content)},
            {QStringLiteral("updated"),
             QStringLiteral("更新于: ") + shownTime(e.note.updateTime, QStringLiteral("yyyy-MM-dd HH:mm"))}};
      },
      [](const auto& failed) { return friendlyErrorMessage(failed.error()); }, rows_);
  // After an error both lists are emptied together, so that no row number can lead to an entry
  // that is not shown.
  if (value.hasError()) {
    entries_.clear();
    rows_.clear();
  }
  emit changed();
}

void AllNotesPageModel::reload() {
  container()->invalidate(allNotesForSubjectProvider);
  update();
}

const NoteWithQuestion* AllNotesPageModel::entryAt(int row) const {
  // Covers -1, a row past the end, and a tap that arrives while the page is loading or shows an
  // error.
  if (row < 0 || row >= static_cast<int>(entries_.size()) || pageStatus() != PageStatus::Ready) return nullptr;
  return &entries_[static_cast<size_t>(row)];
}

void AllNotesPageModel::openNote(int row) {
  if (const NoteWithQuestion* e = entryAt(row)) {
    pushQuestionPreview(router(), e->question.id(), QStringLiteral("全部笔记"), QStringLiteral("笔记单题练习"));
  }
}

void AllNotesPageModel::practiseNote(int row) {
  if (const NoteWithQuestion* e = entryAt(row)) {
    pushPracticeSession(router(), {e->question.id()}, QStringLiteral("笔记单题练习"), e->question.subjectid());
  }
}

}  // namespace pellbrook
