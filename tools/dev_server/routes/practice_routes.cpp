#include "routes/practice_routes.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <set>
#include <type_traits>

#include "core/async/clock.h"
#include "message_inbox.h"
#include "routes/comment_routes.h"

namespace pellbrook::devserver {
namespace {

std::string nowText() {
  return AppClock::get().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

std::string textOf(const Json& body, const char* key) {
  auto it = body.is_object() ? body.find(key) : body.end();
  if (!body.is_object() || it == body.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A daily set's id is "daily-<subjectId>-<yyyy-MM-dd>". The streak is the
// run of consecutive completed days of the subject up to the set's day; the
// completed days count the subject's completions.
std::pair<int, int> dailyCounts(const Json& daily, const std::string& dailyId) {
  constexpr std::size_t kDayLength = 10;
  if (dailyId.size() < kDayLength + 7) return {0, 0};
  const std::string prefix = dailyId.substr(0, dailyId.size() - kDayLength);
  const QString dayText = QString::fromStdString(dailyId.substr(dailyId.size() - kDayLength));
  const QString format = QStringLiteral("yyyy-MM-dd");
  int streak = 0;
  for (QDate day = QDate::fromString(dayText, format);
       day.isValid() && daily.contains(prefix + day.toString(format).toStdString()); day = day.addDays(-1)) {
    ++streak;
  }
  int completedDays = 0;
  for (const auto& entry : daily.items()) {
    if (entry.key().size() == dailyId.size() && entry.key().rfind(prefix, 0) == 0) ++completedDays;
  }
  return {streak, completedDays};
}

// The history's `type` names the record's action.
std::string actionOfType(const std::string& type) {
  if (type == "kp") return "knowledgepoint";
  if (type == "paper") return "testpaper";
  if (type == "ai") return "ai_practice";
  return type;
}

class PracticeArea {
 public:
  explicit PracticeArea(DevServer& server) : server_(server), file_(server.sharedStateFile(QStringLiteral("practice"))) {}

  // A practice record carries the order of its questions (about 40 bytes per
  // question id: room for sets of 20,000); an answer at most an essay.
  static constexpr qsizetype kRecordBodyBytes = 1024 * 1024;
  static constexpr qsizetype kAnswerBodyBytes = 256 * 1024;

  void install() {
    add("POST", "/v1/exams/exam/create", &PracticeArea::create, kRecordBodyBytes);
    add("GET", "/v1/exams/detail-optimized/:examId", &PracticeArea::detail);
    add("POST", "/v1/exams/update-progress", &PracticeArea::updateProgress, kRecordBodyBytes);
    add("POST", "/v1/exams/exam/delete", &PracticeArea::remove);
    add("GET", "/v1/exams/exam/history-filtered", &PracticeArea::historyFiltered);
    add("GET", "/v1/exams/exam/history", &PracticeArea::history);
    add("POST", "/v1/answers", &PracticeArea::answer, kAnswerBodyBytes);
    add("POST", "/v1/user/clear-state", &PracticeArea::clearState);
    add("GET", "/v1/favorites/list/:subjectId", &PracticeArea::favorites);
    add("POST", "/v1/favorites/toggle", &PracticeArea::toggleFavorite);
    add("POST", "/v1/daily-practice/complete", &PracticeArea::completeDaily);
    add("GET", "/v1/exams/data-stats", &PracticeArea::dataStats);
    add("POST", "/v1/exams/reset-data", &PracticeArea::resetData);
    add("POST", "/v1/exams/save-optimized", &PracticeArea::saveWhole, kRecordBodyBytes);
    add("POST", "/v1/exams/exam/detail", &PracticeArea::examDetail);
    add("POST", "/v1/answers/answer/list-by-exam", &PracticeArea::answersOfExam);
  }

 private:
  // A handler takes the caller's record, and the caller too when it asks.
  template <class Handler>
  void add(const char* method, const char* path, Handler handler, qsizetype maxBodyBytes = DevServer::kFormBodyBytes) {
    server_.route(QString::fromLatin1(method), QString::fromLatin1(path), [this, handler](const ServerRequest& r) {
      auto access = server_.checkAccess(r);
      if (auto* refusal = std::get_if<ServerReply>(&access)) return *refusal;
      const Caller& caller = std::get<Caller>(access);
      Json& users = file_.data()["users"];
      if (!users.is_object()) users = Json::object();
      Json& user = users[caller.userId.toStdString()];
      if (!user.is_object()) user = freshUser();
      if constexpr (std::is_invocable_v<Handler, PracticeArea*, const ServerRequest&, const Caller&, Json&>) {
        return (this->*handler)(r, caller, user);
      } else {
        return (this->*handler)(r, user);
      }
    }, maxBodyBytes);
  }

  void save() { file_.save(); }

  static Json freshUser() {
    return Json{{"exams", Json::object()},   {"answers", Json::object()}, {"answerIds", Json::object()},
                {"results", Json::object()}, {"wrong", Json::object()},   {"favorites", Json::object()},
                {"daily", Json::object()},   {"notes", Json::object()}};
  }

  // The attempt as the history lists show it.
  static Json attempt(const Json& exam, const Json& answers) {
    std::set<std::string> answered;
    for (const Json& a : answers) answered.insert(a["questionId"].get<std::string>());
    const auto field = [&exam](const char* key) { return exam.value(key, Json()); };
    const Json total = exam.value("totalQuestions", Json(0));
    // Never more answered than the set holds (an answer to a question outside it counts for nothing here).
    size_t shown = answered.size();
    if (total.is_number_integer() && total.get<qint64>() > 0) shown = std::min<size_t>(shown, total.get<size_t>());
    return Json{{"Id", field("examId")},
                {"ObjectName", field("objectName")},
                {"objectName", field("objectName")},
                {"Action", field("action")},
                {"Score", std::to_string(shown) + "/" + total.dump()},
                {"ObjectId", field("objectId")},
                {"TestpaperId", field("testpaperId")},
                {"SubjectId", field("subjectId")},
                {"StartTime", field("startTime")},
                {"EndTime", exam.value("endTime", field("startTime"))},
                {"CreateTime", field("createTime")},
                {"TotalQuestions", total},
                {"Duration", exam.value("duration", Json(0))},
                {"DoSeri", field("doSeri")}};
  }

  ServerReply create(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (id.empty()) return ServerReply::refuse(QStringLiteral("缺少练题记录编号"));
    Json& exams = user["exams"];
    // A repeat of a creation (a reply lost on the way) changes nothing.
    if (!exams.contains(id)) {
      Json exam = r.body;
      exam["createTime"] = nowText();
      exams[id] = exam;
      user["answers"][id] = Json::array();
      save();
    }
    return ServerReply::ok(Json{{"examId", id}});
  }

  ServerReply detail(const ServerRequest& r, Json& user) {
    const std::string id = r.param(QStringLiteral("examId")).toStdString();
    if (!user["exams"].contains(id)) return ServerReply::refuse(QStringLiteral("练题记录不存在"));
    const Json& exam = user["exams"][id];
    Json record = attempt(exam, user["answers"][id]);
    record["id"] = id;
    record["totalQuestions"] = exam.value("totalQuestions", Json(0));
    record["questionIds"] = exam.value("doSeri", Json(""));
    return ServerReply::ok(Json{{"exam", record}, {"answers", user["answers"][id]}});
  }

  ServerReply updateProgress(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (!user["exams"].contains(id)) return ServerReply::refuse(QStringLiteral("练题记录不存在"));
    user["exams"][id]["doSeri"] = textOf(r.body, "doSeri");
    user["exams"][id]["endTime"] = nowText();
    save();
    return ServerReply::ok(Json::object());
  }

  ServerReply remove(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (!user["exams"].contains(id)) return ServerReply::refuse(QStringLiteral("练题记录不存在"));
    user["exams"].erase(id);
    user["answers"].erase(id);
    save();
    return ServerReply::ok(Json::object());
  }

  // Newest first, at most `limit`; `type` picks the action, `name` the exact title.
  Json attempts(const Json& user, const std::string& subjectId, const std::optional<std::string>& action,
                const std::string& name, int limit) const {
    std::vector<Json> list;
    for (const auto& [id, exam] : user["exams"].items()) {
      if (!subjectId.empty() && textOf(exam, "subjectId") != subjectId) continue;
      if (action && textOf(exam, "action") != *action) continue;
      if (!name.empty() && textOf(exam, "objectName") != name) continue;
      list.push_back(attempt(exam, user["answers"].value(id, Json::array())));
    }
    std::reverse(list.begin(), list.end());  // equal times: the later record first
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
      return a["CreateTime"].dump() > b["CreateTime"].dump();
    });
    if (limit >= 0 && static_cast<int>(list.size()) > limit) list.resize(static_cast<size_t>(limit));
    return Json(list);
  }

  static int limitOf(const ServerRequest& r) {
    bool ok = false;
    const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    return ok && limit >= 0 ? limit : 50;
  }

  ServerReply historyFiltered(const ServerRequest& r, Json& user) {
    const std::string type = r.queryText("type").toStdString();
    std::optional<std::string> action;
    if (!type.empty()) action = actionOfType(type);
    return ServerReply::ok(attempts(user, r.queryText("subjectId").toStdString(),
                                    action, r.queryText("name").toStdString(),
                                    limitOf(r)));
  }

  ServerReply history(const ServerRequest& r, Json& user) {
    return ServerReply::ok(attempts(user, r.queryText("subjectId").toStdString(),
                                    std::nullopt, {}, limitOf(r)));
  }

  // The answer `sent` of attempt `examId` as it is kept, its id taken and its
  // verdict recorded. The latest verdict per question feeds the catalogue
  // statistics; it outlives the deletion of the attempt, as answered questions
  // stay answered. A wrong answer puts the question in the wrong-answer book
  // (dated, the book lists the latest mistakes first); only a remove-on-right
  // clear or a data reset takes it out again.
  static Json keepAnswer(Json& user, const std::string& examId, const Json& sent) {
    const std::string id = textOf(sent, "id");
    const std::string questionId = textOf(sent, "questionId");
    const Json result = sent.value("result", Json(0));
    Json kept{{"id", id},
              {"questionId", questionId},
              {"content", textOf(sent, "content")},
              {"result", result},
              {"useTime", nowText()}};
    user["answerIds"][id] = examId;
    user["results"][questionId] = result;
    if (result == 0) user["wrong"][questionId] = nowText();
    return kept;
  }

  ServerReply answer(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "id");
    const std::string examId = textOf(r.body, "examId");
    const std::string questionId = textOf(r.body, "questionId");
    if (id.empty() || questionId.empty()) return ServerReply::refuse(QStringLiteral("答题记录不完整"));
    if (!user["exams"].contains(examId)) return ServerReply::refuse(QStringLiteral("练题记录不存在"));
    // An answer sent again under its id (a retry) is kept once.
    if (user["answerIds"].contains(id)) return ServerReply::ok(Json::object());
    user["answers"][examId].push_back(keepAnswer(user, examId, r.body));
    user["exams"][examId]["endTime"] = nowText();
    if (server_.options().earlierMistakes) addEarlierMistakes(user, questionId);
    save();
    return ServerReply::ok(Json::object());
  }

  // The first answer in a subject: earlier mistakes of that subject join the
  // book, marked three days ago, a minute apart, so a review of wrong answers
  // has cards after a short practice. Choice questions from the end of the
  // subject, none the user has answered; once per subject, so a mistake
  // cleared later stays cleared.
  void addEarlierMistakes(Json& user, const std::string& questionId) {
    const Json subjectRows = server_.seedBank().rows("SELECT subjectid FROM Question WHERE id = ?", {questionId});
    if (subjectRows.empty() || !subjectRows[0]["subjectid"].is_string()) return;
    const std::string subject = subjectRows[0]["subjectid"].get<std::string>();
    Json& added = user["earlierMistakes"];
    if (!added.is_object()) added = Json::object();
    if (added.contains(subject)) return;
    added[subject] = true;
    const Json candidates = server_.seedBank().rows(
        "SELECT id FROM Question WHERE subjectid = ? AND type IN (0, 1) ORDER BY orderNum DESC, id DESC", {subject});
    const QDateTime earlier = AppClock::get().now().toLocalTime().addDays(-3);
    int count = 0;
    for (const Json& row : candidates) {
      if (count == DevServer::kEarlierMistakes) break;
      const std::string id = row["id"].get<std::string>();
      if (user["results"].contains(id) || user["wrong"].contains(id)) continue;
      user["wrong"][id] =
          earlier.addSecs(-60 * count).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
      ++count;
    }
  }

  ServerReply clearState(const ServerRequest& r, Json& user) {
    if (textOf(r.body, "type") != "removeAnswerResult") return ServerReply::refuse(QStringLiteral("不支持的操作"));
    user["wrong"].erase(textOf(r.body, "id"));
    save();
    return ServerReply::ok(Json::object());
  }

  ServerReply favorites(const ServerRequest& r, Json& user) {
    const std::string subject = r.param(QStringLiteral("subjectId")).toStdString();
    return ServerReply::ok(Json{{"questionIds", user["favorites"].value(subject, Json::array())}});
  }

  ServerReply toggleFavorite(const ServerRequest& r, Json& user) {
    const std::string questionId = textOf(r.body, "questionId");
    const std::string subject = textOf(r.body, "subjectId");
    if (questionId.empty() || subject.empty()) return ServerReply::refuse(QStringLiteral("缺少题目或科目"));
    Json& ids = user["favorites"][subject];
    if (!ids.is_array()) ids = Json::array();
    auto it = std::find(ids.begin(), ids.end(), Json(questionId));
    const bool favorited = it == ids.end();
    if (favorited) ids.push_back(questionId);
    else ids.erase(it);
    save();
    return ServerReply::ok(Json{{"isFavorited", favorited}});
  }

  ServerReply completeDaily(const ServerRequest& r, const Caller& caller, Json& user) {
    const std::string dailyId = textOf(r.body, "dailyPracticeId");
    const std::string examId = textOf(r.body, "examId");
    if (dailyId.empty() || !user["exams"].contains(examId)) return ServerReply::refuse(QStringLiteral("每日打卡记录不存在"));
    // Copies: a key added to `user` below moves its members (an ordered map).
    const Json exam = user["exams"][examId];
    std::set<std::string> answered;
    int right = 0;
    int objective = 0;
    for (const Json& a : user["answers"][examId]) {
      answered.insert(a["questionId"].get<std::string>());
      if (a["result"] != 2) ++objective;
      if (a["result"] == 1) ++right;
    }
    const int total = exam.value("totalQuestions", Json(0)).get<int>();
    const bool completed = static_cast<int>(answered.size()) >= total;
    // The finished attempt of the set: the workspace shows its summary and lets it be viewed.
    if (completed) user["dailyExams"][examId] = dailyId;
    Json& daily = user["daily"];
    const bool first = completed && !daily.contains(dailyId);
    if (first) {
      daily[dailyId] = nowText();
      // A redo of the same set later does not replace the day's figures.
      user["dailyFirstExams"][dailyId] = examId;
    }
    save();
    if (first) {
      // Another learner likes the day's check-in log: it reaches the account's messages.
      const int percent = objective > 0 ? right * 100 / objective : 0;
      const std::string subjectId = exam.value("subjectId", Json("")).is_string() ? exam["subjectId"].get<std::string>() : "";
      const std::string dayKey = dailyId.size() >= 10 ? dailyId.substr(dailyId.size() - 10) : std::string();
      server_.shared<MessageInbox>().postCheckInLike(
          caller.userId, {subjectId, dayKey, "",
                          "完成 " + std::to_string(total) + " 题，客观题正确率 " + std::to_string(percent) + "%"});
    }
    const auto [streak, completedDays] = dailyCounts(daily, dailyId);
    return ServerReply::ok(Json{{"dailyPracticeId", dailyId},
                                {"examId", examId},
                                {"subjectId", exam["subjectId"]},
                                {"completed", completed},
                                {"firstCompletion", first},
                                // A fraction from 0 to 1, as the result page reads it.
                                {"objectiveAccuracy", objective > 0 ? static_cast<double>(right) / objective : 0.0},
                                {"objectiveRightCount", right},
                                {"objectiveAnsweredCount", objective},
                                {"objectiveTotalCount", total},
                                {"subjectiveCompletedCount", static_cast<int>(answered.size()) - objective},
                                {"subjectiveTotalCount", std::max(0, total - objective)},
                                {"streak", streak},
                                {"completedDays", completedDays},
                                {"badges", Json::array()}});
  }

  // A whole exam in one request (the mock exam): the record and all its
  // answers. Sent again under the same id, it replaces what was kept.
  ServerReply saveWhole(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (id.empty()) return ServerReply::refuse(QStringLiteral("缺少考试记录编号"));
    const Json answers = r.body.value("answers", Json::array());
    const Json questionIds = r.body.value("questionIds", Json::array());
    if (!answers.is_array() || !questionIds.is_array()) return ServerReply::refuse(QStringLiteral("考试记录不完整"));
    std::string doSeri;
    for (const Json& q : questionIds) doSeri += (doSeri.empty() ? "" : ",") + (q.is_string() ? q.get<std::string>() : q.dump());
    Json& exams = user["exams"];
    Json exam = Json::object();
    for (const char* key : {"examId", "subjectId", "testpaperId", "objectName", "action", "startTime", "endTime",
                            "duration", "totalQuestions", "rightCount", "errCount", "examConfig"}) {
      exam[key] = r.body.value(key, Json());
    }
    exam["doSeri"] = doSeri;
    exam["createTime"] = exams.contains(id) ? exams[id].value("createTime", Json(nowText())) : Json(nowText());
    exams[id] = exam;
    Json kept = Json::array();
    for (const Json& a : answers) {
      if (!textOf(a, "questionId").empty()) kept.push_back(keepAnswer(user, id, a));
    }
    user["answers"][id] = kept;
    save();
    return ServerReply::ok(Json{{"examId", id}});
  }

  // The record with the order of its questions (`doSeri`, ids joined by ",").
  ServerReply examDetail(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (!user["exams"].contains(id)) return ServerReply::refuse(QStringLiteral("考试记录不存在"));
    Json record = attempt(user["exams"][id], user["answers"][id]);
    record["id"] = id;
    record["doSeri"] = user["exams"][id].value("doSeri", Json(""));
    return ServerReply::ok(Json{{"exam", record}});
  }

  ServerReply answersOfExam(const ServerRequest& r, Json& user) {
    const std::string id = textOf(r.body, "examId");
    if (!user["exams"].contains(id)) return ServerReply::refuse(QStringLiteral("考试记录不存在"));
    return ServerReply::ok(Json{{"answers", user["answers"][id]}});
  }

  // What a data reset would remove: every answer sent, every attempt, the
  // user's favourites; beside them the comments the user wrote (the notes of
  // "我的笔记").
  ServerReply dataStats(const ServerRequest&, const Caller& caller, Json& user) {
    qint64 answers = 0;
    for (const auto& [id, list] : user["answers"].items()) answers += static_cast<qint64>(list.size());
    qint64 favorites = 0;
    for (const auto& [subject, ids] : user["favorites"].items()) favorites += static_cast<qint64>(ids.size());
    return ServerReply::ok(Json{{"answerCount", answers},
                                {"examCount", user["exams"].size()},
                                {"commentCount", countCommentsBy(server_, caller.userId)},
                                {"favoriteCount", favorites}});
  }

  // The user's practice data goes; the account stays.
  ServerReply resetData(const ServerRequest&, Json& user) {
    user = freshUser();
    save();
    return ServerReply::ok(Json::object());
  }

  DevServer& server_;
  StateFile& file_;
};

}  // namespace

namespace {

// One of the caller's records in the practice area ("results", "wrong"); an
// empty object when there is none.
Json callerRecord(DevServer& server, const ServerRequest& request, const char* key) {
  const auto access = server.checkAccess(request);
  const auto* caller = std::get_if<Caller>(&access);
  if (!caller) return Json::object();
  const Json& users = server.sharedStateFile(QStringLiteral("practice")).data()["users"];
  if (!users.is_object()) return Json::object();
  const auto user = users.find(caller->userId.toStdString());
  if (user == users.end() || !user->is_object()) return Json::object();
  const auto record = user->find(key);
  return record != user->end() && record->is_object() ? *record : Json::object();
}

}  // namespace

Json callerResults(DevServer& server, const ServerRequest& request) { return callerRecord(server, request, "results"); }

Json callerWrongMarks(DevServer& server, const ServerRequest& request) { return callerRecord(server, request, "wrong"); }

void installPracticeRoutes(DevServer& server) { server.keep(std::make_unique<PracticeArea>(server)).install(); }

}  // namespace pellbrook::devserver
