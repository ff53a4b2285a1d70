/*
 * Joins an attempt's answers with the local questions into one review. Answers pass two filters:
 * readExamAttemptAnswers() drops those without a question id, and buildExamAttemptReview() drops
 * those whose question is not in the map. The counts and the accuracy therefore cover only the
 * entries that remain.
 */
#include "ui/pages/question_preview/exam_attempt_review.h"

#include "data/areas/attempts/attempt_records.h"

namespace pellbrook {

std::vector<AttemptAnswer> readExamAttemptAnswers(const AttemptDetail& detail) {
  std::vector<AttemptAnswer> out;
  for (const AttemptAnswer& answer : detail.answers) {
    if (!answer.questionId.isEmpty()) out.push_back(answer);
  }
  return out;
}

ExamAttemptReview buildExamAttemptReview(const AttemptRecordHeader& exam, const std::vector<AttemptAnswer>& answers,
                                         const std::map<QString, Question>& questions, const QString& pageTitle) {
  ExamAttemptReview review;
  for (const AttemptAnswer& answer : answers) {
    const auto found = questions.find(answer.questionId);
    // Skipped before any counting, so a question the map lacks changes neither the right nor the
    // marked count.
    if (found == questions.end()) continue;
    review.entries.push_back({answer, found->second});
    if (answer.verdict() == AttemptAnswer::Verdict::Right) ++review.rightCount;
    if (answer.verdict() != AttemptAnswer::Verdict::Unmarked) ++review.markedCount;
  }
  review.subjectId = exam.subjectId;
  // The record's own subject wins; the first entry's question only fills a gap. With neither, the
  // id stays empty.
  if (review.subjectId.isEmpty() && !review.entries.empty()) review.subjectId = review.entries.front().question.subjectid();
  review.summaryTitle = shownAttemptTitle(exam.objectName);
  if (review.summaryTitle.isEmpty()) {
    // The title is trimmed for the test only; a title that is not blank is used as it was given.
    review.summaryTitle = pageTitle.trimmed().isEmpty() ? QStringLiteral("历史记录") : pageTitle;
  }
  return review;
}

QString ExamAttemptReview::accuracyText() const {
  if (markedCount == 0) return QStringLiteral("0%");
  // Five entries with two right, one wrong and two unmarked give 100.0 * 2 / 3, shown as "66.7%".
  // Starting with 100.0 keeps the division out of integers.
  return QString::number(100.0 * rightCount / markedCount, 'f', 1) + QLatin1Char('%');
}

QStringList ExamAttemptReview::questionIds() const {
  QStringList ids;
  for (const ExamAttemptEntry& entry : entries) ids << entry.answer.questionId;
  return ids;
}

}  // namespace pellbrook
