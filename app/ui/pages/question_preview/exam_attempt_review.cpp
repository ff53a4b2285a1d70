#include "ui/pages/question_preview/exam_attempt_review.h"

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/areas/attempts/attempt_records.h"

namespace pellbrook {

namespace {

ExamAttemptAnswer::Verdict verdictOf(const Json* value) {
  using Verdict = ExamAttemptAnswer::Verdict;
  if (!value) return Verdict::Wrong;
  if (value->is_boolean()) return value->get<bool>() ? Verdict::Right : Verdict::Wrong;
  const QString text = textForm(*value).trimmed();
  if (text == QLatin1String("1") || text.toLower() == QLatin1String("true")) return Verdict::Right;
  if (text == QLatin1String("2")) return Verdict::Unmarked;
  return Verdict::Wrong;
}

// The first of `keys` whose text is not blank, trimmed; a blank one gives way to the next.
QString firstNonBlankText(const Json& map, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QString text = lenientText(map, key).value_or(QString()).trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

}  // namespace

ExamAttemptAnswer ExamAttemptAnswer::fromMap(const Json& map) {
  ExamAttemptAnswer answer;
  answer.verdict = verdictOf(presentField(map, {"result", "isright", "IsRight"}));
  answer.questionId = lenientText(map, {"questionId", "questionid", "QuestionId"}).value_or(QString());
  answer.content = lenientText(map, {"content", "myanswer", "MyAnswer"}).value_or(QString());
  return answer;
}

std::vector<ExamAttemptAnswer> readExamAttemptAnswers(const Json& answers) {
  std::vector<ExamAttemptAnswer> out;
  if (!answers.is_array()) return out;
  for (const Json& element : answers) {
    ExamAttemptAnswer answer = ExamAttemptAnswer::fromMap(element);
    if (!answer.questionId.isEmpty()) out.push_back(std::move(answer));
  }
  return out;
}

ExamAttemptReview buildExamAttemptReview(const Json& exam, const std::vector<ExamAttemptAnswer>& answers,
                                         const std::map<QString, Question>& questions, const QString& pageTitle) {
  ExamAttemptReview review;
  for (const ExamAttemptAnswer& answer : answers) {
    const auto found = questions.find(answer.questionId);
    if (found == questions.end()) continue;
    review.entries.push_back({answer, found->second});
    if (answer.verdict == ExamAttemptAnswer::Verdict::Right) ++review.rightCount;
    if (answer.verdict != ExamAttemptAnswer::Verdict::Unmarked) ++review.markedCount;
  }
  review.subjectId = firstNonBlankText(exam, {"subjectId", "SubjectId"});
  if (review.subjectId.isEmpty() && !review.entries.empty()) review.subjectId = review.entries.front().question.subjectid();
  review.summaryTitle = shownAttemptTitle(firstNonBlankText(exam, {"objectName", "ObjectName"}));
  if (review.summaryTitle.isEmpty()) {
    review.summaryTitle = pageTitle.trimmed().isEmpty() ? QStringLiteral("历史记录") : pageTitle;
  }
  return review;
}

QString ExamAttemptReview::accuracyText() const {
  if (markedCount == 0) return QStringLiteral("0%");
  return QString::number(100.0 * rightCount / markedCount, 'f', 1) + QLatin1Char('%');
}

QStringList ExamAttemptReview::questionIds() const {
  QStringList ids;
  for (const ExamAttemptEntry& entry : entries) ids << entry.answer.questionId;
  return ids;
}

}  // namespace pellbrook
