/*
 * Grades answers, builds the upload body of a finished exam, and turns a result read back into
 * numbered items and figures. Grading compares normalised key strings, so the order of keys and
 * the separators do not matter. The figures are counted over the same items the answer card shows,
 * so both agree on what counts as one question.
 */
#include "data/areas/mock_exam/mock_exam_records.h"

#include <QHash>

#include <algorithm>

#include "core/json/json.h"

namespace pellbrook {

QString sortedAnswerKeys(const QString& keys) {
  QList<QChar> picked;
  for (const QChar ch : keys) {
    // Case is kept: "a" and "A" are two different keys.
    if (ch.isLetterOrNumber() && !picked.contains(ch)) picked.append(ch);
  }
  std::sort(picked.begin(), picked.end());
  return QString(picked.constData(), picked.size());
}

bool answerMatches(const QString& rightKeys, const QString& answer) {
  const QString right = sortedAnswerKeys(rightKeys);
  // Without right keys nothing matches, not even an empty answer. "C,A" against "AC" compares "AC"
  // with "AC".
  return !right.isEmpty() && right == sortedAnswerKeys(answer);
}

Json mockExamSubmissionBody(const MockExamSubmission& s) {
  Json config = Json::object();
  config["objectName"] = toStd(s.objectName);
  config["action"] = toStd(kMockExamAction);
  config["doType"] = 0;
  config["isDarkMode"] = false;
  config["isReciteMode"] = false;
  config["fontMultiple"] = 1.0;

  Json ids = Json::array();
  for (const QString& id : s.questionIds) ids.push_back(toStd(id));
  Json answers = Json::array();
  for (const MockExamAnswerLine& a : s.answers) {
    Json line = Json::object();
    line["id"] = toStd(a.id);
    line["questionId"] = toStd(a.questionId);
    line["chapterId"] = toStd(a.chapterId);
    line["knowledgePointId"] = toStd(a.knowledgePointId);
    line["result"] = a.result;
    line["content"] = toStd(a.content);
    answers.push_back(std::move(line));
  }

  Json body = Json::object();
  body["examId"] = toStd(s.examId);
  body["subjectId"] = toStd(s.subjectId);
  body["testpaperId"] = toStd(s.testpaperId);
  body["objectName"] = config["objectName"];
  body["duration"] = s.durationSeconds.value_or(s.startTime.secsTo(s.endTime));
  body["startTime"] = toStd(isoLocalText(s.startTime));
  body["endTime"] = toStd(isoLocalText(s.endTime));
  body["totalQuestions"] = s.totalQuestions;
  body["rightCount"] = s.rightCount;
  body["errCount"] = s.errCount;
  body["questionIds"] = std::move(ids);
  // The settings travel as a string inside the body, so they must be complete before this dump.
  body["examConfig"] = config.dump();
  body["answers"] = std::move(answers);
  body["action"] = config["action"];
  return body;
}

std::vector<MockExamResultItem> mockExamResultItems(const MockExamResult& result) {
  std::vector<MockExamResultItem> items;
  // Without a paper, repeated answers are not merged: two answers to one question give two items.
  if (result.paper.isEmpty()) {
    for (const AnswerResultRecord& a : result.answers) {
      items.push_back({static_cast<int>(items.size()) + 1, a.questionid, a});
    }
    return items;
  }
  QHash<QString, std::size_t> itemOf;
  for (const QString& id : result.paper) {
    // An id repeated on the paper keeps its first place and number.
    if (itemOf.contains(id)) continue;
    itemOf.insert(id, items.size());
    items.push_back({static_cast<int>(items.size()) + 1, id, std::nullopt});
  }
  // With paper q1, q2 and answers to q2, q3, q3, the items are q1 unanswered, q2, and q3 as number
  // 3 with its second answer.
  for (const AnswerResultRecord& a : result.answers) {
    const auto found = itemOf.constFind(a.questionid);
    if (found != itemOf.constEnd()) {
      items[*found].answer = a;  // a later answer to the same question replaces an earlier
      continue;
    }
    // Registered as well, so that a later answer to the same question replaces this one instead of
    // adding an item.
    itemOf.insert(a.questionid, items.size());
    items.push_back({static_cast<int>(items.size()) + 1, a.questionid, a});
  }
  return items;
}

MockExamStatistics mockExamStatistics(const MockExamResult& result) {
  MockExamStatistics s;
  const std::vector<MockExamResultItem> items = mockExamResultItems(result);
  int answered = 0;
  for (const MockExamResultItem& item : items) {
    if (item.answer) ++answered;
    if (item.right()) ++s.correct;
  }
  // A record that names no paper may still say how many questions it had.
  s.total = std::max(static_cast<int>(items.size()), result.totalQuestions);
  // A record of 75 questions with 70 items, 60 of them answered and 48 right, gives 27 wrong, 15
  // unanswered and 64 per cent.
  s.wrong = s.total - s.correct;
  s.unanswered = s.total - answered;
  s.accuracy = s.total > 0 ? 100.0 * s.correct / s.total : 0.0;
  return s;
}

}  // namespace pellbrook
