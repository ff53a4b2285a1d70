/*
 * Reads an attempt's detail reply into plain structs, accepting several spellings and types for
 * the same value. readAttemptDetail hands the `exam` object to AttemptRecordHeader::fromMap and
 * each element of `answers` to AttemptAnswer::fromMap; both use the small helpers on top, which
 * turn unusable values into empty, none or 0. Nothing is kept between calls.
 */
#include "data/areas/attempts/attempt_detail.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

// Text is trimmed and lowered before the comparison, so " TRUE " gives 1. Other text, such as "2",
// goes on to lenientInteger; what that cannot read becomes 0, which verdict() counts as wrong.
qint64 resultOf(const Json* value) {
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_string()) {
    const QString text = textForm(*value).trimmed().toLower();
    if (text == QLatin1String("true")) return 1;
    if (text == QLatin1String("false")) return 0;
  }
  return lenientInteger(*value).value_or(0);
}

std::optional<QDateTime> timeOf(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  const QString text = textForm(*value);
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
  if (!time.isValid()) return std::nullopt;
  // A time with a zone or offset is converted; one without is already read as local time and stays
  // as it is.
  return time.toLocalTime();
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

QStringList paperOrderOf(const Json& exam) {
  const Json* order = presentField(exam, {"doSeri", "DoSeri"});
  // A `doSeri` that is present but empty gives way just like a missing one. If `questionIds` is
  // missing too, `order` is null and the result is an empty list.
  if (!order || textForm(*order).isEmpty()) order = presentField(exam, {"questionIds", "QuestionIds"});
  QStringList ids;
  if (!order) return ids;
  if (order->is_array()) {
    for (const Json& id : *order) ids << textForm(id);
  } else {
    ids = textForm(*order).split(QLatin1Char(','));
  }
  // Splitting an empty text yields one empty id, and "5,,7" yields one in the middle; after this
  // step the latter leaves 5 and 7. Order and repeated ids are kept.
  ids.removeAll(QString());
  return ids;
}

AttemptAnswer::Verdict AttemptAnswer::verdict() const {
  if (result == 1) return Verdict::Right;
  if (result == 2) return Verdict::Unmarked;
  return Verdict::Wrong;
}

AttemptAnswer AttemptAnswer::fromMap(const Json& map) {
  AttemptAnswer answer;
  if (!map.is_object()) {
    // The other fields keep their defaults, so `result` is 0 and verdict() says Wrong; whoever
    // needs to tell such an element from a real wrong answer must look at `isRecord`.
    answer.isRecord = false;
    return answer;
  }
  answer.id = lenientText(map, {"id", "Id"}).value_or(QString());
  answer.questionId = lenientText(map, {"questionId", "questionid", "QuestionId"}).value_or(QString());
  answer.subjectId = lenientText(map, {"subjectId", "subjectid", "SubjectId"}).value_or(QString());
  answer.testpaperId = lenientText(map, {"testpaperId", "testpaperid", "TestpaperId"}).value_or(QString());
  answer.content = lenientText(map, {"content", "myanswer", "MyAnswer", "userAnswer"}).value_or(QString());
  answer.result = resultOf(presentField(map, {"result", "isright", "IsRight"}));
  answer.useTime = timeOf(presentField(map, "useTime"));
  return answer;
}

AttemptRecordHeader AttemptRecordHeader::fromMap(const Json& map) {
  AttemptRecordHeader exam;
  exam.id = lenientText(map, {"id", "Id"}).value_or(QString());
  exam.subjectId = firstNonBlankText(map, {"subjectId", "SubjectId", "subjectid"});
  exam.objectName = firstNonBlankText(map, {"objectName", "ObjectName", "objectname"});
  exam.testpaperId = lenientText(map, {"testpaperId", "TestpaperId", "testpaperid"}).value_or(QString());
  if (const Json* total = presentField(map, {"totalQuestions", "TotalQuestions"})) {
    exam.totalQuestions = lenientInteger(*total);
  }
  // `questionIds` can feed two fields: its whole text here, and the separate ids in `paper` when
  // `doSeri` is missing or empty.
  exam.savedProgress = lenientText(map, {"questionIds", "QuestionIds"}).value_or(QString());
  exam.paper = paperOrderOf(map);
  return exam;
}

bool AttemptDetail::hasNonRecordAnswers() const {
  return std::any_of(answers.begin(), answers.end(), [](const AttemptAnswer& a) { return !a.isRecord; });
}

AttemptDetail readAttemptDetail(const Json& body) {
  AttemptDetail detail;
  if (const Json* exam = presentField(body, "exam"); exam && exam->is_object()) {
    detail.exam = AttemptRecordHeader::fromMap(*exam);
  }
  if (const Json* answers = presentField(body, "answers")) {
    // The flag separates a wrongly typed `answers` from one that was not found: both leave the
    // list empty, but only the first sets it.
    if (!answers->is_array()) {
      detail.answersNotAList = true;
    } else {
      detail.answers.reserve(answers->size());
      for (const Json& element : *answers) detail.answers.push_back(AttemptAnswer::fromMap(element));
    }
  }
  return detail;
}

}  // namespace pellbrook
