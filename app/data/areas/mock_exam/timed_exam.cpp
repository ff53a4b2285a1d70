/*
 * Loads a past paper with its questions from the local bank and turns a finished sitting into one
 * hand-in. The provider starts the loading coroutine for a paper id, and a missing or empty paper
 * ends it with an error. The hand-in is then built synchronously from the loaded paper, the
 * choices and the times passed in.
 */
#include "data/areas/mock_exam/timed_exam.h"

#include <QHash>

#include <memory>

#include "core/errors/app_error.h"
#include "data/storage/data_service_providers.h"
#include "utils/guid.h"

namespace pellbrook {
namespace {

QCoro::Task<TimedExamPaper> loadTimedExamPaper(std::shared_ptr<state::Ref> ref, QString testPaperId) {
  // Both services are asked for before the first wait: the ref may be gone after it.
  auto papersOpening = watchFuture(ref, testPaperServiceProvider);
  auto questionsOpening = watchFuture(ref, questionServiceProvider);
  auto papers = co_await papersOpening;
  auto questions = co_await questionsOpening;
  auto reading = papers->getById(testPaperId);
  const std::optional<TestPaper> paper = co_await reading;
  if (!paper) throw ServiceError(QStringLiteral("未找到试卷"));
  auto listing = questions->getQuestionByTestPaper(testPaperId);
  std::vector<Question> rows = co_await listing;
  if (rows.empty()) throw ServiceError(QStringLiteral("该试卷还没有题目"));
  co_return TimedExamPaper{*paper, std::move(rows)};
}

}  // namespace

const state::FutureProviderFamily<TimedExamPaper, QString> timedExamPaperProvider(
    [](state::Ref& ref, const QString& testPaperId) { return loadTimedExamPaper(ref.shared(), testPaperId); },
    QStringLiteral("timedExamPaperProvider"));

MockExamSubmission timedExamSubmission(const TimedExamPaper& exam, const std::vector<MockExamChoice>& answers,
                                       const QString& examId, qint64 elapsedSeconds, const QDateTime& now) {
  MockExamSubmission s;
  s.examId = examId;
  s.subjectId = exam.paper.subjectid;
  s.testpaperId = exam.paper.id;
  s.objectName = exam.paper.name;
  // The start is counted back from `now`: 5400 seconds spent by 10:30 give a start of 09:00.
  s.startTime = now.addSecs(-elapsedSeconds);
  s.endTime = now;
  // Counts unanswered questions too, while rightCount and errCount grow only with graded choices:
  // 50 questions with 40 answered and 30 right give 50, 30 and 10.
  s.totalQuestions = static_cast<int>(exam.questions.size());
  QHash<QString, const Question*> byId;
  for (const Question& q : exam.questions) {
    s.questionIds << q.id();
    // The pointers refer into `exam.questions`, which stays unchanged for the whole call.
    byId.insert(q.id(), &q);
  }
  for (const MockExamChoice& choice : answers) {
    const Question* q = byId.value(choice.questionId);
    // A choice for a question outside the paper gets no line and counts neither right nor wrong.
    if (!q) continue;
    MockExamAnswerLine line;
    line.id = Guid::create().text();
    line.questionId = choice.questionId;
    line.chapterId = q->chapterid().value_or(QString());
    line.knowledgePointId = q->knowledgepointid().value_or(QString());
    line.result = answerMatches(q->rightanswer().value_or(QString()), choice.keys) ? 1 : 0;
    line.content = choice.keys;
    if (line.result == 1) ++s.rightCount;
    else ++s.errCount;
    s.answers.push_back(std::move(line));
  }
  return s;
}

}  // namespace pellbrook
