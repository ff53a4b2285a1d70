/*
 * Puts one drawing at a time on the board and keeps a drawing not yet stored through a change of
 * question. show() parks it in unsaved_, starts store() for it and loads the next one; load()
 * prefers a parked drawing to the note. store() hands the JSON to the caller's Saver and, on
 * success, drops the parked copy or marks the board's revision as stored. After a failure neither
 * happens, so saveAll() and pending() still find the drawing.
 */
#include "ui/pages/practice/draft_paper/draft_paper.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kUnreadable = QStringLiteral("原草稿无法读取，已显示空白画板；在画板上绘制之前，原草稿不会被覆盖");
const QString kSaveFailed = QStringLiteral("草稿纸保存失败，内容已暂存，稍后会再次保存");

}  // namespace

DraftPaper::DraftPaper(QObject* parent) : QObject(parent) {
  // Drawing over a blank sheet that stands for an unreadable drawing replaces it: the notice goes.
  connect(&board_, &DrawingBoardController::contentChanged, this, [this] {
    if (!problemText_.isEmpty() && dirty()) setProblem({});
  });
}

bool DraftPaper::dirty() const { return questionIndex_ && storedRevision_ != board_.revision(); }

void DraftPaper::setProblem(QString text) {
  if (text == problemText_) return;
  problemText_ = std::move(text);
  emit changed();
}

void DraftPaper::show(int questionIndex, const QString& questionId, const std::optional<QString>& note, Saver saver) {
  if (questionIndex_ == questionIndex && questionId_ == questionId) return;
  if (dirty()) {
    // The board moves on: the drawing waits in memory until it is stored.
    Pending draft{*questionIndex_, questionId_, board_.exportJson()};
    unsaved_.insert(questionId_, draft);
    // Captures nothing and takes its values as parameters: the lambda object ends with this block,
    // while the coroutine's frame may go on.
    auto storing = [](QPointer<DraftPaper> self, Pending draft, Saver saver) -> QCoro::Task<> {
      if (!self) co_return;
      auto saving = self->store(std::move(draft), std::move(saver));
      co_await saving;
    };
    launch(storing(this, std::move(draft), std::move(saver)), QStringLiteral("保存草稿纸"));
  }
  questionIndex_ = questionIndex;
  questionId_ = questionId;
  load(questionId, note);
}

void DraftPaper::load(const QString& questionId, const std::optional<QString>& note) {
  setProblem({});
  // A drawing not yet stored (a save on its way, or one that failed) is newer than the note.
  if (const auto it = unsaved_.find(questionId); it != unsaved_.end()) {
    const QString json = it->json;
    unsaved_.erase(it);
    try {
      board_.importJson(json);
      storedRevision_ = board_.revision() - 1;  // still to be stored
      return;
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("加载草稿纸失败: ") + errorText(e));
    }
  }
  if (!note || note->isEmpty()) {
    board_.setShapes({});
  } else {
    try {
      board_.importJson(*note);
    } catch (const std::exception& e) {
      LogUtils::log(QStringLiteral("加载草稿纸失败: ") + errorText(e));
      board_.setShapes({});
      // Set after the board is cleared, as a contentChanged during the clearing could take the
      // notice away again.
      setProblem(kUnreadable);
    }
  }
  // A blank sheet for an unreadable note counts as stored too, so save() leaves the note alone
  // until something is drawn.
  storedRevision_ = board_.revision();
}

QCoro::Task<bool> DraftPaper::store(Pending draft, Saver saver) {
  auto alive = guardOf(this);
  const bool fromBoard = questionIndex_ == draft.questionIndex && questionId_ == draft.questionId;
  // Noted before the await: if the user draws on and 12 becomes 13, the board stays dirty after
  // this save.
  const quint64 revision = board_.revision();
  auto saving = saver(draft.json, draft.questionIndex);
  const QString failure = co_await saving;
  if (!alive) co_return failure.isEmpty();
  const auto kept = unsaved_.find(draft.questionId);
  if (failure.isEmpty()) {
    // A newer drawing parked for the same question during the save differs in its JSON and stays.
    if (kept != unsaved_.end() && kept->json == draft.json) unsaved_.erase(kept);
    if (fromBoard && questionId_ == draft.questionId && board_.revision() == revision) storedRevision_ = revision;
    co_return true;
  }
  LogUtils::log(QStringLiteral("保存草稿纸失败: ") + failure);
  emit message(kSaveFailed);
  co_return false;
}

QCoro::Task<bool> DraftPaper::save(Saver saver) {
  if (!dirty()) co_return true;
  auto storing = store(Pending{*questionIndex_, questionId_, board_.exportJson()}, std::move(saver));
  const bool stored = co_await storing;
  co_return stored;
}

QCoro::Task<bool> DraftPaper::saveAll(Saver saver) {
  auto alive = guardOf(this);
  auto saving = save(saver);
  bool ok = co_await saving;
  if (!alive) co_return ok;
  // A copy, because store() erases from unsaved_ and show() may add to it during an await.
  const QList<Pending> others = unsaved_.values();
  for (const Pending& draft : others) {
    auto storing = store(draft, saver);
    const bool stored = co_await storing;
    if (!alive) co_return false;
    ok = ok && stored;
  }
  co_return ok;
}

std::vector<DraftPaper::Pending> DraftPaper::pending() const {
  std::vector<Pending> out;
  // load() takes a drawing out of unsaved_ when it puts it on the board, so none is listed twice.
  if (dirty()) out.push_back(Pending{*questionIndex_, questionId_, board_.exportJson()});
  for (const Pending& draft : unsaved_) out.push_back(draft);
  return out;
}

}  // namespace pellbrook
