#include "routes/daily_practice_routes.h"

#include <QDate>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "account_store.h"
#include "core/async/clock.h"

namespace pellbrook::devserver {
namespace {

constexpr std::size_t kSetSize = 10;
const char* const kDayFormat = "yyyy-MM-dd";

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string dayKeyOf(const QDate& day) { return day.toString(QString::fromLatin1(kDayFormat)).toStdString(); }

std::string dailyPracticeId(const std::string& subjectId, const QDate& day) {
  return "daily-" + subjectId + "-" + dayKeyOf(day);
}

QString sectionTitle(qint64 type) {
  if (type == 0) return QStringLiteral("选择题");
  if (type == 1) return QStringLiteral("案例分析题");
  return QStringLiteral("论文题");
}

class DailyPracticeArea {
 public:
  explicit DailyPracticeArea(DevServer& server) : server_(server), accounts_(server.shared<AccountStore>()) {}

  void install() {
    accounts_.routeForCaller("GET", "/v1/daily-practice/dashboard", this, &DailyPracticeArea::dashboard);
  }

 private:
  // The caller's record in the practice area (attempts, answers, completions).
  Json practiceOf(const Caller& caller) {
    const Json& users = server_.sharedStateFile(QStringLiteral("practice")).data()["users"];
    if (!users.is_object()) return Json::object();
    const auto user = users.find(caller.userId.toStdString());
    return user != users.end() && user->is_object() ? *user : Json::object();
  }

  static bool completedOn(const Json& user, const std::string& subjectId, const QDate& day) {
    const Json daily = user.value("daily", Json::object());
    return daily.is_object() && daily.contains(dailyPracticeId(subjectId, day));
  }

  // The day's set: a stable pick of the subject's questions.
  Json questionsOf(const std::string& subjectId, const QDate& day) {
    Json rows = server_.seedBank().rows("SELECT id, type FROM Question WHERE subjectid = ?", {subjectId});
    std::vector<Json> picked(rows.begin(), rows.end());
    const std::string salt = dayKeyOf(day);
    std::sort(picked.begin(), picked.end(), [&salt](const Json& a, const Json& b) {
      return fnv1a(salt + a["id"].get<std::string>()) < fnv1a(salt + b["id"].get<std::string>());
    });
    if (picked.size() > kSetSize) picked.resize(kSetSize);
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Json& a, const Json& b) { return a.value("type", 0) < b.value("type", 0); });
    return Json(picked);
  }

  static Json sectionsOf(const Json& questions) {
    Json sections = Json::array();
    for (const Json& q : questions) {
      const qint64 type = q.value("type", qint64(0));
      if (sections.empty() || sections.back()["questionType"] != type) {
        sections.push_back(Json{{"key", "type-" + std::to_string(type)},
                                {"title", toStd(sectionTitle(type))},
                                {"questionType", type},
                                {"count", 0},
                                {"questionIds", Json::array()}});
      }
      sections.back()["count"] = sections.back()["count"].get<int>() + 1;
      sections.back()["questionIds"].push_back(q["id"]);
    }
    return sections;
  }

  // Consecutive completed days up to today (or up to yesterday while today is open).
  static int streakOf(const Json& user, const std::string& subjectId, const QDate& today) {
    QDate day = completedOn(user, subjectId, today) ? today : today.addDays(-1);
    int streak = 0;
    while (completedOn(user, subjectId, day)) {
      ++streak;
      day = day.addDays(-1);
    }
    return streak;
  }

  static int completedDaysOf(const Json& user, const std::string& subjectId) {
    const std::string prefix = "daily-" + subjectId + "-";
    const Json daily = user.value("daily", Json::object());
    int count = 0;
    for (const auto& entry : daily.items()) {
      const std::string& id = entry.key();
      if (id.rfind(prefix, 0) == 0 && id.size() == prefix.size() + 10) ++count;
    }
    return count;
  }

  // How many learners completed a set of the subject at all, and on `day`.
  std::pair<int, int> participants(const std::string& subjectId, const QDate& day) {
    const Json& users = server_.sharedStateFile(QStringLiteral("practice")).data()["users"];
    int everyone = 0;
    int onDay = 0;
    if (!users.is_object()) return {0, 0};
    for (const Json& user : users) {
      if (!user.is_object()) continue;
      if (completedDaysOf(user, subjectId) > 0) ++everyone;
      if (completedOn(user, subjectId, day)) ++onDay;
    }
    return {everyone, onDay};
  }

  ServerReply dashboard(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId =
        r.queryText("subjectId").trimmed().toStdString();
    if (subjectId.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
    const Json subjects = server_.seedBank().rows("SELECT name FROM Subject WHERE id = ?", {subjectId});
    if (subjects.empty()) return ServerReply::refuse(QStringLiteral("科目不存在"));
    const std::string subjectName = subjects[0]["name"].get<std::string>();

    const QDate today = QDate::fromString(shanghaiDayKey(AppClock::get().now()), QString::fromLatin1(kDayFormat));
    const QString asked = r.queryText("dayKey").trimmed();
    QDate day = asked.isEmpty() ? today : QDate::fromString(asked, QString::fromLatin1(kDayFormat));
    if (!day.isValid()) return ServerReply::refuse(QStringLiteral("日期格式错误"));

    const Json user = practiceOf(caller);
    const std::string dayText = dayKeyOf(day);
    const std::string setId = dailyPracticeId(subjectId, day);
    const bool future = day > today;
    const Json questions = future ? Json::array() : questionsOf(subjectId, day);
    Json questionIds = Json::array();
    for (const Json& q : questions) questionIds.push_back(q["id"]);
    const Json sections = sectionsOf(questions);

    // The caller's attempts at this set, the latest last.
    int attempts = 0;
    std::string latestAttempt;
    std::string latestStart;
    const Json exams = user.value("exams", Json::object());
    for (const auto& [examId, exam] : exams.items()) {
      if (exam.value("action", "") != "daily" || exam.value("objectId", "") != setId) continue;
      ++attempts;
      const std::string started = exam.value("createTime", "");
      if (latestAttempt.empty() || started >= latestStart) {
        latestAttempt = examId;
        latestStart = started;
      }
    }
    const bool completed = completedOn(user, subjectId, day);
    const bool canResume = !completed && !latestAttempt.empty();
    const std::string currentAttempt = canResume ? latestAttempt : "";

    const Json todaySet{{"dailyPracticeId", setId},
                        {"subjectId", subjectId},
                        {"subjectName", subjectName},
                        {"dayKey", dayText},
                        {"displayTitle", "每日打卡"},
                        {"level", ""},
                        {"resetCount", 0},
                        {"attemptCount", attempts},
                        {"isCompleted", completed},
                        {"canReset", false},
                        {"canResume", canResume},
                        {"currentAttemptExamId", currentAttempt},
                        {"questionIds", questionIds},
                        {"sections", sections}};

    std::string status = "pending";
    std::string action = "start";
    std::string button = "开始打卡";
    if (future) {
      status = "future";
      action = "none";
      button = "尚未开始";
    } else if (completed) {
      status = "completed";
      action = "view";
      button = "查看结果";
    } else if (canResume) {
      status = "in_progress";
      action = "resume";
      button = "继续作答";
    }
    const int streak = streakOf(user, subjectId, today);
    const Json themeCard{{"subjectId", subjectId},
                         {"title", "每日打卡"},
                         {"subtitle", subjectName},
                         {"coverImageUrl", ""},
                         {"dayKey", dayText},
                         {"status", status},
                         {"isToday", day == today},
                         {"hasPlan", !future},
                         {"completed", completed},
                         {"allowOpen", !future},
                         {"canReset", false},
                         {"canResume", canResume},
                         {"actionType", action},
                         {"dailyPracticeId", setId},
                         {"currentAttemptExamId", currentAttempt},
                         {"viewExamId", completed ? latestAttempt : ""},
                         {"questionIds", questionIds},
                         {"sections", sections},
                         {"buttonText", button},
                         {"streakText", "已连续打卡 " + std::to_string(streak) + " 天"},
                         {"validTimeText", ""},
                         {"deadlineText", ""},
                         {"emptyState", future ? Json{{"title", "还未开始"}, {"message", "这一天的题目还没有发布"}}
                                               : Json(nullptr)},
                         {"resultSummary", nullptr}};

    // The month of the day, in whole weeks from Monday.
    const QDate first(day.year(), day.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    Json monthDays = Json::array();
    for (QDate d = first.addDays(1 - first.dayOfWeek()); d <= last.addDays(7 - last.dayOfWeek()); d = d.addDays(1)) {
      monthDays.push_back(Json{{"dayKey", dayKeyOf(d)},
                               {"inCurrentMonth", d.month() == day.month()},
                               {"hasPlan", d <= today},
                               {"completed", completedOn(user, subjectId, d)},
                               {"isToday", d == today},
                               {"isFuture", d > today}});
    }
    const auto recent = [&](int count) {
      Json items = Json::array();
      for (int back = count - 1; back >= 0; --back) {
        const QDate d = today.addDays(-back);
        items.push_back(Json{{"dayKey", dayKeyOf(d)},
                             {"completed", completedOn(user, subjectId, d)}});
      }
      return items;
    };
    const auto [everyone, onDay] = participants(subjectId, today);
    return ServerReply::ok(Json{
        {"today", todaySet},
        {"streak", streak},
        {"completedDays", completedDaysOf(user, subjectId)},
        {"recent7Days", recent(7)},
        {"recent30Days", recent(30)},
        {"badges", Json::array()},
        {"heroStats", Json{{"participantCount", everyone}, {"todayCheckinCount", onDay}}},
        {"calendar", Json{{"monthKey", day.toString(QStringLiteral("yyyy-MM")).toStdString()},
                          {"selectedDayKey", dayText},
                          {"days", monthDays}}},
        {"themeCard", themeCard},
        {"workspaceActions", Json{{"wrongAnswersCount", 0}, {"favoritesCount", 0}, {"moreItems", Json::array()}}},
        {"feedPreview", Json{{"activeTab", "all"},
                             {"hasMore", false},
                             {"tabs", Json::array({Json{{"key", "all"}, {"title", "全部"}}})},
                             {"items", Json::array()}}}});
  }

  DevServer& server_;
  AccountStore& accounts_;
};

}  // namespace

void installDailyPracticeRoutes(DevServer& server) { server.keep(std::make_unique<DailyPracticeArea>(server)).install(); }

}  // namespace pellbrook::devserver
