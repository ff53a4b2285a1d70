#include "data/areas/mock_exam/mock_exam_session.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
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
    vm.answers = SessionOptions::decodedWhenRead(vm.question);
    vm.questionIndex = static_cast<int>(i);
    paper.push_back(std::move(vm));
  }
  return paper;
}

// The question marked with the keys chosen for it, or unmarked without any.
void mark(SessionQuestion& vm, const std::optional<QString>& keys) {
  vm.isAnswered = keys.has_value();
  vm.isCorrect = keys ? std::optional<bool>(answerMatches(vm.question.rightanswer().value_or(QString()), *keys))
                      : std::nullopt;
}

std::optional<Subject> currentSubject(state::Container& container) {
  return container.read(currentSubjectProvider)->subject();
}

}  // namespace

std::optional<QString> MockExamSessionState::answerOf(const QString& questionId) const {
  for (const MockExamChoice& c : userAnswers) {
    if (c.questionId == questionId) return c.keys;
  }
  return std::nullopt;
}

int MockExamSessionState::answeredCount() const {
  QSet<QString> onPaper;
  for (const SessionQuestion& q : questions) onPaper.insert(q.question.id());
  return static_cast<int>(std::count_if(userAnswers.begin(), userAnswers.end(),
                                        [&](const MockExamChoice& c) { return onPaper.contains(c.questionId); }));
}

double MockExamSessionState::progress() const {
  return totalQuestions < 1 ? 0.0 : static_cast<double>(answeredCount()) / totalQuestions;
}

MockExamSession::MockExamSession(state::Ref& ref, QString examId) : ref_(ref.shared()), examId_(std::move(examId)) {
  if (!examId_.isEmpty()) state_.examId = examId_;
  launch(initialize(), QStringLiteral("模拟考试初始化"));
}

void MockExamSession::publish(MockExamSessionState next) {
  state_ = std::move(next);
  emit changed();
}

QCoro::Task<> MockExamSession::initialize() {
  auto alive = guardOf(this);
  MockExamSessionState loading = state_;
  loading.isLoading = true;
  publish(std::move(loading));
  std::vector<SessionQuestion> paper;
  bool read = false;
  try {
    if (!ref_->mounted()) co_return;
    if (!currentSubject(ref_->container())) throw ServiceError(QStringLiteral("未选择科目"));
    if (examId_.isEmpty()) {
      auto assembling = newPaper();
      paper = co_await assembling;
    } else {
      auto reading = savedPaper();
      paper = co_await reading;
    }
    read = true;
  } catch (...) {
    LogUtils::log(QStringLiteral("❌ 模拟考试加载失败: ") + errorText(std::current_exception()));
    paper.clear();
  }
  if (!alive) co_return;
  MockExamSessionState next = state_;
  next.questions = QList<SessionQuestion>(paper.begin(), paper.end());
  if (read && !examId_.isEmpty()) {
    auto answering = loadSavedAnswers();
    const auto saved = co_await answering;
    if (!alive) co_return;
    if (saved) {
      next.userAnswers = *saved;
      // Loaded choices mark their questions, so that a resumed exam is handed
      // in with its right and wrong counts.
      for (SessionQuestion& vm : next.questions) mark(vm, next.answerOf(vm.question.id()));
    }
  }
  next.totalQuestions = static_cast<int>(next.questions.size());
  next.isLoading = false;
  publish(std::move(next));
}

QCoro::Task<std::vector<SessionQuestion>> MockExamSession::newPaper() {
  auto& container = ref_->container();
  const QString subjectId = currentSubject(container)->id;
  const auto seed = container.read(mockExamSeedProvider);
  auto questionsOpening = state::awaitFuture(container, questionServiceProvider);
  auto questions = co_await questionsOpening;
  auto reading = questions->getQuestionBySubject(subjectId);
  std::vector<Question> rows = co_await reading;
  MockExamRandom random(seed());
  co_return viewModels(assembleMockExamPaper(std::move(rows), random));
}

QCoro::Task<std::vector<SessionQuestion>> MockExamSession::savedPaper() {
  auto& container = ref_->container();
  auto service = container.read(mockExamServiceProvider);
  auto questionsOpening = state::awaitFuture(container, questionServiceProvider);
  auto listing = service->savedQuestionIds(examId_);
  const QStringList ids = co_await listing;
  auto questions = co_await questionsOpening;
  auto reading = questions->getByIdsInOrder(ids);
  std::vector<Question> found = co_await reading;
  LogUtils::log(QStringLiteral("   继续考试 %1: 服务器 %2 题，本地找到 %3 题")
                    .arg(examId_)
                    .arg(ids.size())
                    .arg(found.size()));
  co_return viewModels(std::move(found));
}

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

void MockExamSession::selectAnswer(const QString& questionId, const QString& key) {
  MockExamSessionState next = state_;
  auto first = std::find_if(next.questions.begin(), next.questions.end(),
                            [&](const SessionQuestion& q) { return q.question.id() == questionId; });
  const bool severalKeys =
      first != next.questions.end() && hasSeveralRightKeys(first->question.rightanswer().value_or(QString()));
  std::optional<QString> keys = key;
  if (severalKeys) {
    const QString before = next.answerOf(questionId).value_or(QString());
    QString picked = before.contains(key) ? QString(before).remove(key) : before + key;
    picked = sortedAnswerKeys(picked);
    keys = picked.isEmpty() ? std::nullopt : std::optional<QString>(picked);
  }
  auto entry = std::find_if(next.userAnswers.begin(), next.userAnswers.end(),
                            [&](const MockExamChoice& c) { return c.questionId == questionId; });
  if (!keys) {
    if (entry != next.userAnswers.end()) next.userAnswers.erase(entry);
  } else if (entry != next.userAnswers.end()) {
    entry->keys = *keys;
  } else {
    next.userAnswers.push_back({questionId, *keys});
  }
  for (SessionQuestion& vm : next.questions) {
    if (vm.question.id() == questionId) mark(vm, keys);
  }
  if (first != next.questions.end()) next.currentQuestionIndex = first->questionIndex;
  publish(std::move(next));
}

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
    line.id = Guid::create().text();
    line.questionId = c.questionId;
    line.content = c.keys;
    if (const auto it = byId.constFind(c.questionId); it != byId.constEnd()) {
      line.chapterId = it->chapterid().value_or(QString());
      line.knowledgePointId = it->knowledgepointid().value_or(QString());
      line.result = answerMatches(it->rightanswer().value_or(QString()), c.keys) ? 1 : 0;
    }
    lines.push_back(std::move(line));
  }
  co_return lines;
}

QCoro::Task<QString> MockExamSession::submitExam() {
  if (state_.isSubmitting) throw ServiceError(QStringLiteral("正在提交，请稍候"));
  if (!ref_->mounted()) throw ServiceError(QStringLiteral("考试已结束"));
  auto alive = guardOf(this);
  const QString examId = state_.examId.value_or(Guid::create().text());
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
    s.totalQuestions = state_.totalQuestions;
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
    auto service = ref_->container().read(mockExamServiceProvider);
    auto handing = service->handIn(mockExamSubmissionBody(s));
    co_await handing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive) {
    MockExamSessionState done = state_;
    done.isSubmitting = false;
    publish(std::move(done));
  }
  if (failure) std::rethrow_exception(failure);
  co_return examId;
}

const state::Provider<std::function<quint64()>> mockExamSeedProvider(
    [](state::Ref&) { return std::function<quint64()>([] { return QRandomGenerator::global()->generate64(); }); },
    QStringLiteral("mockExamSeedProvider"));

const state::NotifierProviderFamily<MockExamSession, QString> mockExamSessionProvider(
    [](state::Ref& ref, const QString& examId) {
      belongsToSignedInUser(ref);
      return std::make_shared<MockExamSession>(ref, examId);
    },
    QStringLiteral("mockExamSessionProvider"), /*autoDispose=*/false);

}  // namespace pellbrook
