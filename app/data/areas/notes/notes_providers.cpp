/*
 * Loads the stored drawings in two shapes: question groups under a filter, and a flat list that
 * pairs each drawing with its question. The providers watch the current subject and start a
 * coroutine with a shared Ref and their own copy of that subject. invalidateNotes drops both
 * shapes together, since both are read from the same drawings.
 */
#include "data/areas/notes/notes_providers.h"

#include <algorithm>

#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/provider_await.h"
#include "data/storage/subject_providers.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

void log(const QString& line) { LogUtils::log(QStringLiteral("[NotesProvider] ") + line); }

// The subject is taken by value: the provider reads it through a reference, which need not stay
// valid across a co_await.
QCoro::Task<NotesState> loadNoteGroups(std::shared_ptr<state::Ref> ref, std::optional<Subject> subject,
                                       NoteFilter filter) {
  try {
    auto openingNotes = watchFuture(ref, noteServiceProvider);
    auto notes = co_await openingNotes;
    if (!subject) {
      log(QStringLiteral("没有当前科目"));
      co_return NotesState{};
    }
    auto readingIds = notes->getQuestionIdsWithNotes();
    const QStringList ids = co_await readingIds;
    log(QStringLiteral("有草稿纸的题目: %1").arg(ids.size()));
    if (ids.isEmpty()) co_return NotesState{};
    // The drawings' ids come in no order of their own.
    auto grouping = loadQuestionGroups(ref, ids, subject->id, filter, QuestionOrder::bank);
    NotesState groups = co_await grouping;
    log(QStringLiteral("当前科目 %1 分组 %2 个").arg(subject->id).arg(groups.size()));
    co_return groups;
  } catch (const std::exception& e) {
    // Logged and rethrown, so that a failed load is not mistaken for an empty collection.
    log(QStringLiteral("加载失败: ") + errorText(e));
    throw;
  }
}

QCoro::Task<std::vector<NoteWithQuestion>> loadAllNotes(std::shared_ptr<state::Ref> ref,
                                                        std::optional<Subject> subject) {
  auto openingNotes = watchFuture(ref, noteServiceProvider);
  auto notes = co_await openingNotes;
  auto openingQuestions = watchFuture(ref, questionServiceProvider);
  auto questions = co_await openingQuestions;
  if (!subject) co_return std::vector<NoteWithQuestion>{};
  auto readingNotes = notes->getAllNotes();
  const std::vector<Note> all = co_await readingNotes;
  QStringList ids;
  for (const Note& n : all) ids << n.questionid;
  // Several drawings may belong to one question; its row is asked for once.
  ids.removeDuplicates();
  auto readingQuestions = questions->getByIds(ids);
  const std::vector<Question> rows = co_await readingQuestions;
  // The map points into rows, which is const and lives as long as the coroutine, so the pointers
  // hold while the pairs are copied out.
  QHash<QString, const Question*> byId;
  for (const Question& q : rows) byId.insert(q.id(), &q);
  std::vector<NoteWithQuestion> out;
  for (const Note& n : all) {
    const Question* q = byId.value(n.questionid);
    // A null q is a question getByIds did not return. The subject is checked here because
    // getAllNotes is not told of one.
    if (q && q->subjectid() == subject->id) out.push_back(NoteWithQuestion{n, *q});
  }
  // Stable, so drawings with the same updateTime keep the order getAllNotes gave them.
  std::stable_sort(out.begin(), out.end(), [](const NoteWithQuestion& a, const NoteWithQuestion& b) {
    return a.note.updateTime > b.note.updateTime;
  });
  co_return out;
}

}  // namespace

const state::FutureProviderFamily<NotesState, NoteFilter> notesProvider(
    [](state::Ref& ref, const NoteFilter& filter) {
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadNoteGroups(ref.shared(), subject, filter);
    },
    QStringLiteral("notesProvider"), /*autoDispose=*/true);

const state::FutureProvider<std::vector<NoteWithQuestion>> allNotesForSubjectProvider(
    [](state::Ref& ref) { return loadAllNotes(ref.shared(), ref.watch(currentSubjectProvider)->subject()); },
    QStringLiteral("allNotesForSubjectProvider"), /*autoDispose=*/true);

void invalidateNotes(state::Container& container) {
  for (NoteFilter filter : kQuestionGroupings) container.invalidate(notesProvider(filter));
  container.invalidate(allNotesForSubjectProvider);
}

}  // namespace pellbrook
