/*
 * Runs one mock exam from opening to hand-in. The constructor launches initialize, which loads a
 * paper and earlier answers and publishes them. selectAnswer then edits a copy of the state,
 * publishes it and writes a draft, while submitExam grades, sends the exam and finally removes
 * that draft. Listeners learn of changes through publish, which replaces the whole state and emits
 * changed. initialize, write and submitExam hold a guard across their awaits, because the session
 * may be gone when they resume.
 */
#include "data/areas/mock_exam/mock_exam_session.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/spaced_review/spaced_review.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/friendly_error.h"
#include "utils/guid.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The paper's questions as read: a question's options are decoded when its
// card is shown, and one that cannot be decoded leaves the others as they are.
// Grading needs only the right keys, which the rows hold.
std::vector<SessionQuestion> viewModels(std::vector<Question> questions) {
  std::vector<SessionQuestion> paper;
  paper.reserve(questions.size());
  for (size_t i = 0; i < questions.size(); ++i) {
    SessionQuestion vm;
    vm.question = std::move(questions[i]);
    // Has to follow the move above: the options are read from vm.question, and the source slot no
    // longer holds the question.
    vm.answers = SessionOptions::decodedWhenRead(vm.question);
    // The position on the paper, which selectAnswer later uses as the current question.
    vm.questionIndex = static_cast<int>(i);
    paper.push_back(std::move(vm));
  }
  return paper;
}

// The question marked with the keys chosen for it, or unmarked without any.
void mark(SessionQuestion& vm, const std::optional<QString>& keys) {
  // isCorrect has three states: right, wrong, and none for an unanswered question. submitExam
  // counts the first two, so an unanswered question enters neither its right nor its wrong count.
  vm.isAnswered = keys.has_value();
  vm.isCorrect = keys ? std::optional<bool>(answerMatches(vm.question.rightanswer().value_or(QString()), *keys))
                      : std::nullopt;
}

std::optional<Subject> currentSubject(state::Container& container) {
  return container.read(currentSubjectProvider)->subject();
}

quint32 optionSeed(MockExamRandom& random) {
  // Keeps the low 32 bits of the 64-bit draw.
  const auto seed = static_cast<quint32>(random());
  return seed == 0 ? 1 : seed;  // 0 would show the options as stored
}

}  // namespace

std::vector<Answer> MockExamSessionState::shownOptions(int index) const {
  std::vector<Answer> shown;
  // An index off the paper gives no options.
  if (index < 0 || index >= questions.size()) return shown;
  const SessionOptions& stored = questions[index].answers;
  // A question without a seed falls back to 0 and shows its options as stored.
  const quint32 seed = static_cast<size_t>(index) < optionSeeds.size() ? optionSeeds[static_cast<size_t>(index)] : 0;
  // Each entry names a stored position: the order {2, 0, 1} shows the third stored option first.
  for (const int position : mockExamOptionOrder(static_cast<int>(stored.size()), seed)) {
    shown.push_back(stored[static_cast<size_t>(position)]);
  }
  return shown;
}

std::optional<QString> MockExamSessionState::answerOf(const QString& questionId) const {
  for (const MockExamChoice& c : userAnswers) {
    if (c.questionId == questionId) return c.keys;
  }
  return std::nullopt;
}

int MockExamSessionState::answeredCount() const {
  // Answers can belong to questions that are not on the loaded paper, for instance ones not found
  // locally. They stay in userAnswers but do not raise the count or the progress.
  QSet<QString> onPaper;
  for (const SessionQuestion& q : questions) onPaper.insert(q.question.id());
  return static_cast<int>(std::count_if(userAnswers.begin(), userAnswers.end(),
                                        [&](const MockExamChoice& c) { return onPaper.contains(c.questionId); }));
}

double MockExamSessionState::progress() const {
  return totalQuestions < 1 ? 0.0 : static_cast<double>(answeredCount()) / totalQuestions;
}

MockExamSession::MockExamSession(state::Ref& ref, QString examId, QString owner)
    : ref_(ref.shared()), examId_(std::move(examId)), owner_(std::move(owner)) {
  // A resumed exam has its id from the start. A new one gets its id in initialize, once its paper
  // has been read.
  if (!examId_.isEmpty()) state_.examId = examId_;
  launch(initialize(), QStringLiteral("模拟考试初始化"));
}

void MockExamSession::publish(MockExamSessionState next) {
  // Stored before the signal, so that listeners read the new state.
  state_ = std::move(next);
  emit changed();
}

// Picks one source for the paper: a new draw when there is no exam id, else the user's own draft,
// else the server. An error on the way is logged and an empty paper is published, so that loading
// still ends.
QCoro::Task<> MockExamSession::initialize() {
  auto alive = guardOf(this);
  MockExamSessionState loading = state_;
  loading.isLoading = true;
  publish(std::move(loading));
  Paper paper;
  bool read = false;
  std::optional<MockExamDraft> kept;
  try {
    if (!ref_->mounted()) co_return;
    if (!currentSubject(ref_->container())) throw ServiceError(QStringLiteral("未选择科目"));
    auto opening = state::awaitFuture(ref_->container(), mockExamDraftStoreProvider);
    // Set before the paper is loaded, since both the draft lookup here and every later write go
    // through it.
    store_ = co_await opening;
    if (!alive) co_return;
    if (examId_.isEmpty()) {
      auto assembling = newPaper();
      paper = co_await assembling;
    } else {
      // The user's own copy first: it holds every answer given since the last hand-in.
      auto finding = store_->find(owner_, examId_);
      kept = co_await finding;
      if (kept) {
        auto reading = keptPaper(*kept);
        paper = co_await reading;
      } else {
        auto reading = savedPaper();
        paper = co_await reading;
      }
    }
    // Tells a paper that was read but is empty from one that failed to load; both have no
    // questions.
    read = true;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 模拟考试加载失败: ") + errorText(std::current_exception()));
    paper = Paper{};
  }
  if (!alive) co_return;
  // Copied after the awaits on purpose: savedPaper writes the server's start time straight into
  // state_, and a copy taken earlier would put the old one back.
  MockExamSessionState next = state_;
  next.questions = QList<SessionQuestion>(paper.questions.begin(), paper.questions.end());
  next.optionSeeds = std::move(paper.optionSeeds);
  // A new exam whose paper failed to load gets no id, and keep writes nothing without one.
  if (read && examId_.isEmpty()) next.examId = Guid::create().text();
  // Also taken when the draft was found but its questions could not be read. Its answers then
  // stand beside an empty paper, a combination submitExam refuses.
  if (kept) {
    next.userAnswers = kept->answers;
    next.startTime = kept->startTime;
    next.kept = true;
    timeSpent_ = kept->timeSpentSeconds;
  } else if (read && !examId_.isEmpty()) {
    auto answering = loadSavedAnswers();
    const auto saved = co_await answering;
    if (!alive) co_return;
    // After a refusal or an error there is no list, and the exam opens with its questions
    // unmarked.
    if (saved) next.userAnswers = *saved;
  }
  // Loaded choices mark their questions, so that a resumed exam is handed in
  // with its right and wrong counts.
  for (SessionQuestion& vm : next.questions) mark(vm, next.answerOf(vm.question.id()));
  next.totalQuestions = static_cast<int>(next.questions.size());
  next.isLoading = false;
  publish(std::move(next));
}

QCoro::Task<MockExamSession::Paper> MockExamSession::newPaper() {
  auto& container = ref_->container();
  const QString subjectId = currentSubject(container)->id;
  const auto seed = container.read(mockExamSeedProvider);
  auto questionsOpening = state::awaitFuture(container, questionServiceProvider);
  auto questions = co_await questionsOpening;
  auto reading = questions->getQuestionBySubject(subjectId);
  std::vector<Question> rows = co_await reading;
  // One generator serves the draw and then the option seeds. With the same rows, seed and standard
  // library, both the paper and its option orders repeat, as long as the draws stay in this order.
  MockExamRandom random(seed());
  Paper paper;
  paper.questions = viewModels(assembleMockExamPaper(std::move(rows), random));
  for (size_t i = 0; i < paper.questions.size(); ++i) paper.optionSeeds.push_back(optionSeed(random));
  co_return paper;
}

// Takes the draft by reference across awaits, so the caller must keep it alive; initialize holds
// it in `kept` until this finishes.
QCoro::Task<MockExamSession::Paper> MockExamSession::keptPaper(const MockExamDraft& draft) {
  QStringList ids;
  QHash<QString, quint32> seeds;
  for (const MockExamPaperSlot& slot : draft.paper) {
    ids << slot.questionId;
    seeds.insert(slot.questionId, slot.optionSeed);
  }
  auto questionsOpening = state::awaitFuture(ref_->container(), questionServiceProvider);
  auto questions = co_await questionsOpening;
  auto reading = questions->getByIdsInOrder(ids);
  std::vector<Question> found = co_await reading;
  LogUtils::log(QStringLiteral("   继续考试 %1: 本机保存 %2 题，本地找到 %3 题，已答 %4 题")
                    .arg(examId_)
                    .arg(ids.size())
                    .arg(found.size())
                    .arg(draft.answers.size()));
  Paper paper;
  // Looked up by id and not by position, as fewer questions may be found than were kept: if q2 of
  // q1, q2, q3 is gone, q3 still gets its own seed. Done before `found` is moved away below.
  for (const Question& q : found) paper.optionSeeds.push_back(seeds.value(q.id()));
  paper.questions = viewModels(std::move(found));
  co_return paper;
}

QCoro::Task<MockExamSession::Paper> MockExamSession::savedPaper() {
  auto& container = ref_->container();
  auto service = container.read(mockExamServiceProvider);
  const auto seed = container.read(mockExamSeedProvider);
  auto questionsOpening = state::awaitFuture(container, questionServiceProvider);
  auto listing = service->savedPaper(examId_);
  const MockExamSavedPaper saved = co_await listing;
  auto questions = co_await questionsOpening;
  auto reading = questions->getByIdsInOrder(saved.questionIds);
  std::vector<Question> found = co_await reading;
  LogUtils::log(QStringLiteral("   继续考试 %1: 服务器 %2 题，本地找到 %3 题")
                    .arg(examId_)
                    .arg(saved.questionIds.size())
                    .arg(found.size()));
  // The exam carries on from where it was: its start and the time spent on it.
  if (saved.startTime.isValid()) state_.startTime = saved.startTime;
  // 0 when the server gave no duration; the count then starts afresh.
  timeSpent_ = saved.timeSpentSeconds;
  MockExamRandom random(seed());
  Paper paper;
  // The saved paper carries no seeds, so the options are shuffled anew. Saved answers hold keys
  // and not positions, so they still point at the same options.
  for (size_t i = 0; i < found.size(); ++i) paper.optionSeeds.push_back(optionSeed(random));
  paper.questions = viewModels(std::move(found));
  co_return paper;
}

// Takes a full copy of the exam, so a write in flight does not see later changes. It reads state_,
// so a change has to be published before it can be kept.
MockExamDraft MockExamSession::draft() const {
  MockExamDraft d;
  d.examId = state_.examId.value_or(examId_);
  const std::optional<Subject> subject = currentSubject(ref_->container());
  d.subjectId = subject ? subject->id : QString();
  for (int i = 0; i < state_.questions.size(); ++i) {
    const quint32 seed = static_cast<size_t>(i) < state_.optionSeeds.size() ? state_.optionSeeds[static_cast<size_t>(i)] : 0;
    d.paper.push_back({state_.questions[i].question.id(), seed});
  }
  d.answers = state_.userAnswers;
  d.startTime = state_.startTime;
  d.timeSpentSeconds = timeSpent_;
  return d;
}

void MockExamSession::keep() {
  // While loading, the questions are still empty, and a write would replace a kept paper with an
  // empty one. Without an id there is no row to write to.
  if (!ref_->mounted() || state_.isLoading || !state_.examId) return;
  if (!store_) return;
  // Raised before the launch, because write lowers it again when it ends.
  ++writesInFlight_;
  launch(write(draft()), QStringLiteral("保存模拟考试作答"));
}

void MockExamSession::keepProgress() {
  // Only a kept exam has anything to update; a hand-in under way drops the copy.
  if (!state_.kept || state_.isSubmitting) return;
  // One write of the time at a time: the newest goes once the one out lands.
  if (writesInFlight_ > 0) {
    // A flag and not a queue: three calls during one write lead to a single further write, which
    // takes the time as it stands then.
    progressPending_ = true;
    return;
  }
  keep();
}

QCoro::Task<> MockExamSession::write(MockExamDraft d) {
  auto alive = guardOf(this);
  // A copy of the pointer keeps the store alive if the session goes away during the write.
  auto store = store_;
  QString failure;
  try {
    // Statements run on the database's one worker in the order they were
    // asked for, so the last answer given is the one that stays.
    auto writing = store->keep(owner_, std::move(d));
    co_await writing;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 模拟考试作答未能保存到本机: ") + errorText(std::current_exception()));
    failure = friendlyErrorMessage(std::current_exception(), QStringLiteral("作答未能保存到本机"));
  }
  // The draft is already written or has failed by now; what follows touches members and needs the
  // session.
  if (!alive) co_return;
  --writesInFlight_;
  // Published when something changed, so routine writes of the time do not notify listeners. A
  // failure clears `kept`, which also stops keepProgress until the next answer sets it again.
  if (state_.kept != failure.isEmpty() || state_.keepFailure != failure) {
    MockExamSessionState next = state_;
    next.kept = failure.isEmpty();
    next.keepFailure = failure;
    publish(std::move(next));
  }
  // Waits for the last write in flight. keepProgress checks its conditions again, so an update
  // still pending when a hand-in has begun is dropped.
  if (writesInFlight_ == 0 && progressPending_) {
    progressPending_ = false;
    keepProgress();
  }
}

// An error is logged and gives none, just as a refusal does, so trouble with the saved answers
// does not stop the exam from opening.
QCoro::Task<std::optional<std::vector<MockExamChoice>>> MockExamSession::loadSavedAnswers() {
  std::optional<std::vector<MockExamChoice>> saved;
  try {
    auto service = ref_->container().read(mockExamServiceProvider);
    auto reading = service->savedAnswers(examId_);
    saved = co_await reading;
  } catch (...) {
    LogUtils::log(QStringLiteral("Error loading saved answers: ") + errorText(std::current_exception()));
  }
  co_return saved;
}

// Records one press on an option. With one right key the new key replaces the old; with several,
// each press adds or removes its key.
void MockExamSession::selectAnswer(const QString& questionId, const QString& key) {
  // The hand-in took the answers as they stood; it drops the kept copy once the server has them.
  if (state_.isSubmitting) return;
  MockExamSessionState next = state_;
  auto first = std::find_if(next.questions.begin(), next.questions.end(),
                            [&](const SessionQuestion& q) { return q.question.id() == questionId; });
  const bool severalKeys =
      first != next.questions.end() && hasSeveralRightKeys(first->question.rightanswer().value_or(QString()));
  std::optional<QString> keys = key;
  if (severalKeys) {
    const QString before = next.answerOf(questionId).value_or(QString());
    // With "AC" chosen, pressing "B" gives "ACB", sorted to "ABC" below; pressing "A" gives "C".
    QString picked = before.contains(key) ? QString(before).remove(key) : before + key;
    picked = sortedAnswerKeys(picked);
    // Taking away the last key leaves no answer at all, so the question becomes unanswered and not
    // wrong.
    keys = picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
  }
  auto entry = std::find_if(next.userAnswers.begin(), next.userAnswers.end(),
                            [&](const MockExamChoice& c) { return c.questionId == questionId; });
  if (!keys) {
    if (entry != next.userAnswers.end()) next.userAnswers.erase(entry);
  } else if (entry != next.userAnswers.end()) {
    // Changed in place, which keeps the answers in the order they were first chosen.
    entry->keys = *keys;
  } else {
    next.userAnswers.push_back({questionId, *keys});
  }
  for (SessionQuestion& vm : next.questions) {
    if (vm.question.id() == questionId) mark(vm, keys);
  }
  if (first != next.questions.end()) next.currentQuestionIndex = first->questionIndex;
  // Kept from now on; a write that fails says so (`keepFailure`).
  if (store_ && store_->available() && next.examId) next.kept = true;
  // Must come before keep, which builds the draft from state_; the other way round the draft would
  // lack this answer.
  publish(std::move(next));
  keep();
}

// Grades each answer for the upload. Questions come from the paper first, and those not on it are
// fetched in one request.
QCoro::Task<std::vector<MockExamAnswerLine>> MockExamSession::answerLines() {
  QHash<QString, Question> byId;
  QStringList missing;
  for (const SessionQuestion& vm : state_.questions) byId.insert(vm.question.id(), vm.question);
  for (const MockExamChoice& c : state_.userAnswers) {
    if (!byId.contains(c.questionId) && !missing.contains(c.questionId)) missing << c.questionId;
  }
  if (!missing.isEmpty()) {
    // An answer to a question off the paper is graded against its own question.
    auto opening = state::awaitFuture(ref_->container(), questionServiceProvider);
    auto questions = co_await opening;
    auto reading = questions->getByIds(missing);
    const std::vector<Question> found = co_await reading;
    for (const Question& q : found) byId.insert(q.id(), q);
  }
  std::vector<MockExamAnswerLine> lines;
  for (const MockExamChoice& c : state_.userAnswers) {
    MockExamAnswerLine line;
    // A new id on each call: handing the exam in again sends the same exam id but new line ids.
    line.id = Guid::create().text();
    line.questionId = c.questionId;
    line.content = c.keys;
    // An answer whose question is found nowhere is still sent, with result 0 and no chapter.
    if (const auto it = byId.constFind(c.questionId); it != byId.constEnd()) {
      line.chapterId = it->chapterid().value_or(QString());
      line.knowledgePointId = it->knowledgepointid().value_or(QString());
      line.result = answerMatches(it->rightanswer().value_or(QString()), c.keys) ? 1 : 0;
    }
    lines.push_back(std::move(line));
  }
  co_return lines;
}

// Hands the exam in and returns its id. The steps run in a fixed order: lock the answers, count,
// grade, record the wrong questions, send, remove the draft, unlock. An error in the steps up to
// sending leaves the draft in place, so the user can try again.
QCoro::Task<QString> MockExamSession::submitExam() {
  if (state_.isSubmitting) throw ServiceError(QStringLiteral("正在提交，请稍候"));
  if (!ref_->mounted()) throw ServiceError(QStringLiteral("考试已结束"));
  auto alive = guardOf(this);
  // Published with the state below, so that a second try after a failure uses the same id.
  const QString examId = state_.examId.value_or(Guid::create().text());
  // Copies for the removal further down, which still has to run if the session is gone by the time
  // the server has answered.
  auto store = store_;
  const QString owner = owner_;
  MockExamSessionState submitting = state_;
  submitting.isSubmitting = true;
  submitting.examId = examId;
  publish(std::move(submitting));
  std::exception_ptr failure;
  try {
    if (state_.questions.isEmpty() && !state_.userAnswers.empty()) {
      throw ServiceError(QStringLiteral("试卷没有题目，无法提交"));
    }
    const std::optional<Subject> subject = currentSubject(ref_->container());
    MockExamSubmission s;
    s.examId = examId;
    s.subjectId = subject ? subject->id : QString();
    s.startTime = state_.startTime;
    s.endTime = AppClock::get().now();
    // The time counted by the session, which goes ahead of the span from start to end.
    s.durationSeconds = timeSpent_;
    s.totalQuestions = state_.totalQuestions;
    // Counts questions of the paper, while the answer lines may include others. With 75 questions,
    // 70 answered and 60 of them right, this sends 60 right, 10 wrong and 75 in total.
    for (const SessionQuestion& vm : state_.questions) {
      s.questionIds << vm.question.id();
      if (vm.isCorrect == true) ++s.rightCount;
      if (vm.isCorrect == false) ++s.errCount;
    }
    auto grading = answerLines();
    s.answers = co_await grading;
    if (!alive) co_return examId;
    LogUtils::log(QStringLiteral("📝 提交模拟考试: 科目 %1 (%2)，考试 %3，题目 %4，作答 %5，正确 %6，错误 %7")
                      .arg(subject ? subject->name : QStringLiteral("未选择"), s.subjectId, examId)
                      .arg(s.totalQuestions)
                      .arg(s.answers.size())
                      .arg(s.rightCount)
                      .arg(s.errCount));
    // The wrong questions come back for review; kept before the hand-in, so a
    // kill after the server took the exam loses none.
    QStringList wrongIds;
    for (const SessionQuestion& vm : state_.questions) {
      if (vm.isCorrect == false) wrongIds << vm.question.id();
    }
    // An exception here skips the hand-in, so nothing has been sent and the next try starts over.
    auto rating = rateWrongAnswers(ref_->container(), s.subjectId, wrongIds);
    co_await rating;
    if (!alive) co_return examId;
    auto service = ref_->container().read(mockExamServiceProvider);
    auto handing = service->handIn(mockExamSubmissionBody(s));
    co_await handing;
  } catch (...) {
    // Held back until isSubmitting is cleared below; thrown at once, it would leave the session
    // locked against answers and further tries.
    failure = std::current_exception();
  }
  bool dropped = false;
  if (!failure && store && store->available()) {
    // The server has the exam now; a crash before this line leaves the copy,
    // and handing it in again goes under the same id.
    try {
      auto removing = store->remove(owner, examId);
      co_await removing;
      dropped = true;
    } catch (...) {
      // Logged and not passed on: the server has the exam, so the hand-in counts as done even with
      // the draft still there.
      LogUtils::log(QStringLiteral("⚠️ 已交卷的模拟考试未能从本机删除: ") + errorText(std::current_exception()));
    }
  }
  if (alive) {
    MockExamSessionState done = state_;
    done.isSubmitting = false;
    // With `kept` cleared, keepProgress no longer writes, which would bring the removed draft
    // back.
    if (dropped) done.kept = false;
    publish(std::move(done));
  }
  if (failure) std::rethrow_exception(failure);
  co_return examId;
}

// Provides a function and not a number, so that each paper draws a fresh seed from the same
// provider.
const state::Provider<std::function<quint64()>> mockExamSeedProvider(
    [](state::Ref&) { return std::function<quint64()>([] { return QRandomGenerator::global()->generate64(); }); },
    QStringLiteral("mockExamSeedProvider"));

const state::NotifierProviderFamily<MockExamSession, QString> mockExamSessionProvider(
    [](state::Ref& ref, const QString& examId) {
      belongsToSignedInUser(ref);
      // A guest has no user id and keeps drafts under the empty owner.
      const QString owner = ref.watch(userDataOwnerProvider)->userId().value_or(QString());
      return std::make_shared<MockExamSession>(ref, examId, owner);
    },
    QStringLiteral("mockExamSessionProvider"), /*autoDispose=*/false);

}  // namespace pellbrook
