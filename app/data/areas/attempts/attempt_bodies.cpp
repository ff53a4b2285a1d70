/*
 * Builds the JSON bodies a practice sends and reads a record's progress text back. The text from
 * practiceProgressText is meant to travel in AttemptStart as `doSeri`; readPracticeProgress takes
 * that form as well as older ones, and falls back to splitting at commas when the text does not
 * fit. The functions share no state, so no order of calls is needed.
 */
#include "data/areas/attempts/attempt_bodies.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/models/practice_records.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QStringList splitIds(const QString& text) { return text.split(QLatin1Char(',')); }

}  // namespace

QString practiceProgressText(const QStringList& questionIds, int currentIndex) {
  Json ids = Json::array();
  for (const QString& id : questionIds) ids.push_back(toStd(id));
  Json progress = Json::object();
  progress["version"] = "1.0";
  progress["questionIds"] = std::move(ids);
  progress["currentIndex"] = currentIndex;
  return toQString(progress.dump());
}

StoredPracticeProgress readPracticeProgress(const QString& stored) {
  StoredPracticeProgress out;
  if (stored.isEmpty()) {
    LogUtils::log(QStringLiteral("⚠️ questionIds 为空，使用旧逻辑随机生成题目"));
    return out;
  }
  // Serves text that is no JSON and versioned text with fields of the wrong type: "12,15,9" gives
  // three ids and leaves savedIndex at 0. The split keeps empty pieces, so "12,,9" also gives
  // three, the middle one empty.
  auto commaSeparated = [&] {
    out.ids = splitIds(stored);
    LogUtils::log(QStringLiteral("✅ 使用旧格式（逗号分隔）: %1 道题").arg(out.ids.size()));
    return out;
  };
  const std::optional<Json> read = tryParseJson(toStd(stored), json_limits::kReply);
  if (!read) return commaSeparated();
  const Json& parsed = *read;
  // A record that holds a single id such as "42" is valid JSON but no object, so it ends here and
  // gives that one id.
  if (!parsed.is_object() || parsed.value("version", Json()) != "1.0") {
    out.ids = splitIds(stored);
    LogUtils::log(QStringLiteral("✅ 使用旧格式（JSON但无version）: %1 道题").arg(out.ids.size()));
    return out;
  }
  const Json ids = parsed.value("questionIds", Json::array());
  const Json index = parsed.value("currentIndex", Json(0));
  // A missing list or index was replaced by an empty list or 0 above and passes; a single id that
  // is not a string rejects the whole text.
  const bool wellFormed = ids.is_array() &&
                          std::all_of(ids.begin(), ids.end(), [](const Json& v) { return v.is_string(); }) &&
                          index.is_number_integer();
  if (!wellFormed) return commaSeparated();
  for (const Json& id : ids) out.ids << toQString(id.get<std::string>());
  out.savedIndex = index.get<int>();
  // Optional, since practiceProgressText does not write it; a negative value becomes 0.
  if (const Json spent = parsed.value("elapsedSeconds", Json()); spent.is_number_integer()) {
    out.elapsedSeconds = std::max<qint64>(0, spent.get<qint64>());
  }
  LogUtils::log(QStringLiteral("✅ 使用新格式: %1 道题, 当前索引: %2").arg(out.ids.size()).arg(out.savedIndex));
  return out;
}

Json AttemptStart::toJson() const {
  Json body = Json::object();
  body["examId"] = toStd(examId);
  body["subjectId"] = textOrNull(subjectId);
  body["objectName"] = toStd(objectName);
  body["totalQuestions"] = totalQuestions;
  body["startTime"] = toStd(isoLocalText(startTime));
  body["doSeri"] = toStd(progress);
  body["action"] = toStd(action);
  body["objectId"] = toStd(objectId);
  body["testpaperId"] = toStd(objectId);
  return body;
}

Json AnswerUpload::toJson() const {
  Json body = Json::object();
  body["id"] = toStd(id);
  body["questionId"] = toStd(questionId);
  body["subjectId"] = textOrNull(subjectId);
  body["testpaperId"] = toStd(testpaperId);
  body["chapterId"] = textOrNull(chapterId);
  body["knowledgePointId"] = textOrNull(knowledgePointId);
  body["examId"] = textOrNull(examId);
  body["result"] = result;
  body["content"] = toStd(content);
  return body;
}

Json wrongMarkClearBody(const QString& questionId) {
  Json body = Json::object();
  body["id"] = toStd(questionId);
  return body;
}

}  // namespace pellbrook
