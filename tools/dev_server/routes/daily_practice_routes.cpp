/*
 * Serves a daily set of questions for each subject: a dashboard, a feed of who finished it, likes,
 * a leaderboard and a redo. Attempts and completions are read from the shared practice document,
 * while the area's own state file holds resets and likes. The sets and the sample learners are not
 * stored but worked out again on each request from hashes of the subject, day and ids, so the same
 * input must keep giving the same result. A set's id, made of subject and day, ties the two
 * documents together, and feed item ids are built so that subject, day and owner can be cut out of
 * them again. The dashboard gathers its parts from the same methods that serve the feed and the
 * redo, and the current day is the Shanghai one throughout.
 */
#include "routes/daily_practice_routes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "account_store.h"
#include "message_inbox.h"
#include "core/async/clock.h"

namespace pellbrook::devserver {
namespace {

// An upper limit: a subject with fewer questions gives a shorter set. Sample learners' feed items
// report this number as their question count.
constexpr std::size_t kSetSize = 10;
// Used for the dashboard's preview and for a feed request whose `pageSize` is absent or not
// positive.
constexpr int kFeedPageSize = 20;
// The learners every subject has besides the accounts of this server.
constexpr int kSampleLearners = 16;
// The position is the learner's identity: "sample-3" has the name at index 3 in both the feed and
// the leaderboard, so reordering renames learners. One name is only blanks and is sent as it is.
const char* const kSampleNames[kSampleLearners] = {
    "晨光备考", "架构小王", "青岚学员", "刷题不停", "软考必过", "数据库老李", "网络工程狮", "项目经理阿杰",
    "算法小白", "系统分析师", "  ", "Emma", "一次上岸", "夜读人", "考证达人", "👩‍💻程序媛"};
// Day keys are ten characters wide. `completedDaysOf`, `baseLikesOf` and `tellOwnerOfLike` count
// on that width when they take ids apart.
const char* const kDayFormat = "yyyy-MM-dd";

// Mixes in one byte at a time, letting the multiplication wrap at 64 bits. Nothing random or
// dependent on the machine goes in, so the result holds across restarts; changing a constant
// reshuffles the day's sets and the sample learners. Reading as `unsigned char` keeps the bytes of
// Chinese text from being sign-extended.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string dayKeyOf(const QDate& day) { return day.toString(QString::fromLatin1(kDayFormat)).toStdString(); }

// Has to match the keys of `daily` and the set ids in `dailyExams`, `dailyFirstExams` and an
// attempt's `objectId` in the practice document. Subject "s1" gives "daily-s1-" followed by the
// day key.
std::string dailyPracticeId(const std::string& subjectId, const QDate& day) {
  return "daily-" + subjectId + "-" + dayKeyOf(day);
}

QString sectionTitle(qint64 type) {
  if (type == 0) return QStringLiteral("选择题");
  if (type == 1) return QStringLiteral("案例分析题");
  return QStringLiteral("论文题");
}

// Registered with the server through pointers to its methods, so it must outlive the routes;
// `installDailyPracticeRoutes` gives it to the server to keep.
class DailyPracticeArea {
 public:
  explicit DailyPracticeArea(DevServer& server)
      : server_(server), accounts_(server.shared<AccountStore>()), state_(server.stateFile(QStringLiteral("daily"))) {}

  void install() {
    accounts_.routeForCaller("GET", "/v1/daily-practice/dashboard", this, &DailyPracticeArea::dashboard);
    accounts_.routeForCaller("GET", "/v1/daily-practice/feed", this, &DailyPracticeArea::feed);
    accounts_.routeForCaller("POST", "/v1/daily-practice/feed/like", this, &DailyPracticeArea::like);
    accounts_.routeForCaller("POST", "/v1/daily-practice/feed/unlike", this, &DailyPracticeArea::unlike);
    accounts_.routeForCaller("GET", "/v1/daily-practice/leaderboard", this, &DailyPracticeArea::leaderboard);
    accounts_.routeForCaller("POST", "/v1/daily-practice/reset", this, &DailyPracticeArea::reset);
  }

 private:
  // The caller's record in the practice area (attempts, answers, completions).
  Json practiceOf(const Caller& caller) {
    // Returns a copy, so a handler works on one snapshot of the caller's record. A user without a
    // record gets an empty object, which lets the methods below read with defaults and find
    // nothing completed.
    const Json& users = server_.sharedStateFile(QStringLiteral("practice")).data()["users"];
    if (!users.is_object()) return Json::object();
    const auto user = users.find(caller.userId.toStdString());
    return user != users.end() && user->is_object() ? *user : Json::object();
  }

  // The presence of the key is what counts as completed; its value, the time of the check-in, is
  // only used for display in the feed.
  static bool completedOn(const Json& user, const std::string& subjectId, const QDate& day) {
    const Json daily = user.value("daily", Json::object());
    return daily.is_object() && daily.contains(dailyPracticeId(subjectId, day));
  }

  // The day's set: a stable pick of the subject's questions.
  Json questionsOf(const std::string& subjectId, const QDate& day) {
    Json rows = server_.seedBank().rows("SELECT id, type FROM Question WHERE subjectid = ?", {subjectId});
    std::vector<Json> picked(rows.begin(), rows.end());
    const std::string salt = dayKeyOf(day);
    // Sorting by a hash of day and question id shuffles the questions the same way for everybody
    // on that day and differently on another. The order in which the database returns the rows has
    // no influence unless two hashes are equal.
    std::sort(picked.begin(), picked.end(), [&salt](const Json& a, const Json& b) {
      return fnv1a(salt + a["id"].get<std::string>()) < fnv1a(salt + b["id"].get<std::string>());
    });
    if (picked.size() > kSetSize) picked.resize(kSetSize);
    // Picked types 2, 0, 1, 0 become 0, 0, 1, 2. This must come after the cut to size, or the set
    // would fill up with the lowest types first. `sectionsOf` needs equal types side by side, and
    // the stable sort keeps the shuffled order within a type.
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Json& a, const Json& b) { return a.value("type", 0) < b.value("type", 0); });
    return Json(picked);
  }

  static Json sectionsOf(const Json& questions) {
    Json sections = Json::array();
    for (const Json& q : questions) {
      const qint64 type = q.value("type", qint64(0));
      // A section opens whenever the type differs from the last one's, so types 0, 0, 1, 2 give
      // three sections with 2, 1 and 1 questions. Unsorted questions would give several sections
      // of the same type. The test for empty comes first because `back` needs an element.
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
    // With the 12th, 13th and 14th completed, the 15th shows 3 before its set is finished and 4
    // after. If neither the 14th nor the 15th is completed, the loop ends at once with 0.
    // `feedEntries` passes the item's day as `today`, which gives the streak as it stood then.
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
      // The length test keeps out a subject whose id begins with this one: for "s1", the id
      // "daily-s1-x-" plus a day has the right prefix but twelve characters after it instead of
      // ten.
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
      // A learner counts once here however many days are completed. Only the records of this
      // server are counted; `dashboard` adds the sample learners.
      if (completedDaysOf(user, subjectId) > 0) ++everyone;
      if (completedOn(user, subjectId, day)) ++onDay;
    }
    return {everyone, onDay};
  }

  // --- the caller's own record ------------------------------------------------------------

  // The caller's resets of one set (state file "daily").
  Json& resetsOf(const Caller& caller, const std::string& setId) {
    // Looking up a set creates a blank entry in memory, which reaches the disk with the next save
    // of this state file. The reference points into the document, so adding a reset entry for
    // another user or set while holding it can move what it refers to.
    Json& users = state_->data()["resets"];
    if (!users.is_object()) users = Json::object();
    Json& mine = users[caller.userId.toStdString()];
    if (!mine.is_object()) mine = Json::object();
    Json& entry = mine[setId];
    if (!entry.is_object()) entry = Json{{"resetCount", 0}, {"resetAt", ""}, {"dropped", Json::array()}};
    return entry;
  }

  // The attempt that first finished a set, empty when none: the day's
  // check-in keeps its figures, whatever a redo came to.
  static std::string finishedExamOf(const Json& user, const std::string& setId) {
    // The recorded first finish is used only while its attempt is still among `exams`; otherwise
    // the search below decides.
    const Json first = user.value("dailyFirstExams", Json::object()).value(setId, Json(""));
    if (first.is_string() && !first.get<std::string>().empty() &&
        user.value("exams", Json::object()).contains(first.get<std::string>())) {
      return first.get<std::string>();
    }
    // Records from before the first finish was kept: the earliest finished.
    std::string found;
    std::string foundAt;
    const Json finished = user.value("dailyExams", Json::object());
    const Json exams = user.value("exams", Json::object());
    for (const auto& [examId, id] : finished.items()) {
      // `dailyExams` maps an attempt's id to the set it finished, so one set can appear under
      // several attempts.
      if (id != setId || !exams.contains(examId)) continue;
      const std::string at = exams[examId].value("createTime", "");
      // Times are compared as text, which follows the order of time as long as they share one
      // year-first format. Of attempts begun at 08:10 and 09:30, the 08:10 one is kept; on a tie,
      // the first one met stays.
      if (found.empty() || at < foundAt) {
        found = examId;
        foundAt = at;
      }
    }
    return found;
  }

  // What the day's finished attempt came to: the card's and the feed's figures.
  static Json summaryOf(const Json& user, const std::string& examId) {
    const Json exam = user.value("exams", Json::object()).value(examId, Json::object());
    const Json answers = user.value("answers", Json::object()).value(examId, Json::array());
    int right = 0, objective = 0, subjective = 0;
    // Result 2 counts as subjective. The rest are objective, with 1 as right and anything else, a
    // missing result included, as not right. Answers of 1, 1, 0 and 2 in a set of 10 give 2 right
    // out of 3, an accuracy of about 0.67, and an objective total of 10 - 1 = 9.
    for (const Json& a : answers) {
      if (a.value("result", 0) == 2) {
        ++subjective;
      } else {
        ++objective;
        if (a.value("result", 0) == 1) ++right;
      }
    }
    const int total = exam.value("totalQuestions", Json(0)).is_number_integer() ? exam["totalQuestions"].get<int>() : 0;
    const QDateTime begun = QDateTime::fromString(QString::fromStdString(exam.value("createTime", "")), Qt::ISODateWithMs);
    const QDateTime ended = QDateTime::fromString(QString::fromStdString(exam.value("endTime", "")), Qt::ISODateWithMs);
    // An attempt without a readable start or end time, such as one still under way with no end
    // recorded, lasts 0 seconds. So does one whose end lies before its start.
    const qint64 seconds = begun.isValid() && ended.isValid() ? std::max<qint64>(0, begun.secsTo(ended)) : 0;
    return Json{{"examId", examId},
                {"durationSeconds", seconds},
                {"questionCount", total},
                {"objectiveAccuracy", objective > 0 ? static_cast<double>(right) / objective : 0.0},
                {"objectiveRightCount", right},
                {"objectiveAnsweredCount", objective},
                {"objectiveTotalCount", std::max(0, total - subjective)},
                {"subjectiveCompletedCount", subjective},
                {"subjectiveTotalCount", subjective}};
  }

  // The caller's latest attempt of the set neither finished nor dropped by a reset.
  static std::string liveAttemptOf(const Json& user, const std::string& setId, const Json& dropped) {
    // The dropped ids come in as a parameter, so `reset` can call this again while its list grows.
    std::string latest;
    std::string latestStart;
    const Json finished = user.value("dailyExams", Json::object());
    const Json exams = user.value("exams", Json::object());
    for (const auto& [examId, exam] : exams.items()) {
      if (exam.value("action", "") != "daily" || exam.value("objectId", "") != setId) continue;
      const std::string started = exam.value("createTime", "");
      const bool wasDropped =
          dropped.is_array() && std::find(dropped.begin(), dropped.end(), Json(examId)) != dropped.end();
      if (finished.contains(examId) || wasDropped) continue;
      // With equal start times the attempt met later wins, because a redo can begin in the same
      // instant as the attempt before it.
      if (latest.empty() || started >= latestStart) {
        latest = examId;
        latestStart = started;
      }
    }
    return latest;
  }

  // The account's nickname, without adding an account that is not there.
  std::string nicknameOf(const std::string& userId) {
    const Json& users = accounts_.users();
    const auto account = users.find(userId);
    if (account == users.end() || !account->is_object()) return {};
    const Json nick = account->value("nickname", Json(""));
    return nick.is_string() ? nick.get<std::string>() : std::string();
  }

  // The date in Shanghai, whatever the machine's zone, taken from the app clock. It goes through
  // text, so `shanghaiDayKey` and `kDayFormat` must use the same layout, or the date comes out
  // invalid.
  QDate today() const {
    return QDate::fromString(shanghaiDayKey(AppClock::get().now()), QString::fromLatin1(kDayFormat));
  }

  // An empty id and an unknown one both give nothing, so the handlers use this as their test that
  // the subject exists, even where the name is not needed.
  std::optional<std::string> subjectNameOf(const std::string& subjectId) {
    if (subjectId.empty()) return std::nullopt;
    const Json subjects = server_.seedBank().rows("SELECT name FROM Subject WHERE id = ?", {subjectId});
    if (subjects.empty()) return std::nullopt;
    return subjects[0]["name"].get<std::string>();
  }

  // Despite the name, `day` can be any day the dashboard is asked for. The keys stay the same for
  // past, present and future, with empty lists where there is nothing to show.
  Json todaySetOf(const Caller& caller, const Json& user, const std::string& subjectId, const std::string& subjectName,
                  const QDate& day) {
    const std::string setId = dailyPracticeId(subjectId, day);
    const bool future = day > today();
    // The set of a future day can already be worked out, so it is held back here: neither its ids
    // nor its sections are sent before the day comes.
    const Json questions = future ? Json::array() : questionsOf(subjectId, day);
    Json questionIds = Json::array();
    for (const Json& q : questions) questionIds.push_back(q["id"]);
    // Counts the day's attempts in whatever state, so finished and dropped ones are included.
    int attempts = 0;
    const Json exams = user.value("exams", Json::object());
    for (const auto& [examId, exam] : exams.items()) {
      if (exam.value("action", "") == "daily" && exam.value("objectId", "") == setId) ++attempts;
    }
    const Json& resets = resetsOf(caller, setId);
    const bool completed = completedOn(user, subjectId, day);
    // An attempt can be resumed only on its own day. One left unfinished on a past day gives an
    // empty id, and `canResume` is then false.
    const std::string live = day == today() ? liveAttemptOf(user, setId, resets.value("dropped", Json::array())) : "";
    return Json{{"dailyPracticeId", setId},
                {"subjectId", subjectId},
                {"subjectName", subjectName},
                {"dayKey", dayKeyOf(day)},
                {"displayTitle", "每日打卡"},
                {"level", ""},
                {"resetCount", resets.value("resetCount", 0)},
                {"attemptCount", attempts},
                {"isCompleted", completed},
                {"canReset", completed && day == today()},
                {"canResume", !live.empty()},
                {"currentAttemptExamId", live},
                {"questionIds", questionIds},
                {"sections", sectionsOf(questions)}};
  }

  // The day's card: start, resume or redo today; view a finished past day;
  // a missed or future day does not open.
  Json themeCardOf(const Json& user, const Json& todaySet, const QDate& day, int streak) {
    const std::string subjectId = todaySet["subjectId"].get<std::string>();
    const std::string setId = todaySet["dailyPracticeId"].get<std::string>();
    const bool isToday = day == today();
    const bool future = day > today();
    const bool completed = todaySet["isCompleted"].get<bool>();
    const bool canResume = todaySet["canResume"].get<bool>();
    // Points at the first finish rather than the latest attempt, so a redo does not change which
    // answers are opened for viewing.
    const std::string finished = completed ? finishedExamOf(user, setId) : "";
    struct Action {
      const char* status;
      const char* type;
      const char* button;
      bool allowOpen;
    };
    // These starting values stand for today with nothing finished and nothing under way. The
    // branches below replace them, testing the day first, because a resume or redo applies only to
    // today.
    Action a{"pending", "start", "开始打卡", true};
    if (future) {
      a = {"future", "none", "尚未开始", false};
    } else if (!isToday && !completed) {
      a = {"missed", "none", "已错过", false};
    } else if (!isToday) {
      a = {"completed", "view", "查看作答", true};
    } else if (canResume) {
      // Tested before `completed`, so a redo under way offers to resume although the day already
      // counts as done. The card's `completed` field stays true in that case.
      a = {"in_progress", "resume", "继续作答", true};
    } else if (completed) {
      a = {"completed", "redo", "同卷重做", true};
    }
    const std::string dayText = dayKeyOf(day);
    // For `resultSummary` the first finish comes before an attempt under way: during a redo the
    // card keeps the figures of the finished attempt, and running figures appear only while the
    // day has no finished one.
    return Json{{"subjectId", subjectId},
                {"title", isToday ? "今日打卡" : "每日打卡"},
                {"subtitle", todaySet["subjectName"]},
                {"coverImageUrl", ""},
                {"dayKey", dayText},
                {"status", a.status},
                {"isToday", isToday},
                {"hasPlan", !future},
                {"completed", completed},
                {"allowOpen", a.allowOpen},
                {"canReset", todaySet["canReset"]},
                {"canResume", canResume},
                {"actionType", a.type},
                {"dailyPracticeId", setId},
                {"currentAttemptExamId", todaySet["currentAttemptExamId"]},
                {"viewExamId", finished},
                {"questionIds", todaySet["questionIds"]},
                {"sections", todaySet["sections"]},
                {"buttonText", a.button},
                {"streakText", "已坚持打卡" + std::to_string(streak) + "天"},
                {"validTimeText", dayText + " 00:00 - 23:59"},
                {"deadlineText", future ? "尚未开放" : (isToday ? "今日 24:00 截止" : "已结束")},
                {"emptyState", future ? Json{{"title", "还未开始"}, {"message", "这一天的题目还没有发布"}} : Json(nullptr)},
                // An attempt under way shows what its answers come to so far.
                {"resultSummary", !finished.empty() ? summaryOf(user, finished)
                                  : isToday && canResume ? summaryOf(user, todaySet["currentAttemptExamId"].get<std::string>())
                                                         : Json(nullptr)}};
  }

  ServerReply dashboard(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId = r.queryText("subjectId").trimmed().toStdString();
    if (subjectId.empty()) return ServerReply::refuse(QStringLiteral("缺少科目参数"));
    const auto subjectName = subjectNameOf(subjectId);
    if (!subjectName) return ServerReply::refuse(QStringLiteral("科目不存在"));
    const QDate now = today();
    const QString asked = r.queryText("dayKey").trimmed();
    // No `dayKey` means today. Text that does not parse is refused, not replaced by today, so the
    // client never gets another day than the one it asked for.
    const QDate day = asked.isEmpty() ? now : QDate::fromString(asked, QString::fromLatin1(kDayFormat));
    if (!day.isValid()) return ServerReply::refuse(QStringLiteral("日期格式错误"));

    const Json user = practiceOf(caller);
    const Json todaySet = todaySetOf(caller, user, subjectId, *subjectName, day);
    // Counted from the current day, whichever day is selected, so moving through the calendar does
    // not change the streak.
    const int streak = streakOf(user, subjectId, now);
    const Json themeCard = themeCardOf(user, todaySet, day, streak);

    // The month of the day, in whole weeks from Monday.
    const QDate first(day.year(), day.month(), 1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    Json monthDays = Json::array();
    // `dayOfWeek` runs from 1 for Monday to 7 for Sunday. If the 1st is a Wednesday, the start
    // goes back 1 - 3 = -2 days to Monday; a 30-day month then ends on a Thursday, and 7 - 4 = 3
    // more days reach Sunday. That makes 35 days, five whole weeks.
    for (QDate d = first.addDays(1 - first.dayOfWeek()); d <= last.addDays(7 - last.dayOfWeek()); d = d.addDays(1)) {
      monthDays.push_back(Json{{"dayKey", dayKeyOf(d)},
                               {"inCurrentMonth", d.month() == day.month()},
                               {"hasPlan", d <= now},
                               {"completed", completedOn(user, subjectId, d)},
                               {"isToday", d == now},
                               {"isFuture", d > now}});
    }
    // Oldest first and ending today: `recent(7)` runs from six days ago to now, independent of the
    // selected day.
    const auto recent = [&](int count) {
      Json items = Json::array();
      for (int back = count - 1; back >= 0; --back) {
        const QDate d = now.addDays(-back);
        items.push_back(Json{{"dayKey", dayKeyOf(d)}, {"completed", completedOn(user, subjectId, d)}});
      }
      return items;
    };
    // Both figures get sample learners added below. The participants gain all of them and the
    // day's count gains those who checked in on that day, so the day's count cannot exceed the
    // participants.
    const auto [everyone, onDay] = participants(subjectId, day);
    const int sampleToday = static_cast<int>(sampleEntries(subjectId, day).size());
    // The same call that `feed` answers with, so the preview matches the feed's first page at its
    // default size.
    const Json firstPage = feedPage(caller, subjectId, day, "all", 1, kFeedPageSize);
    return ServerReply::ok(Json{
        {"today", todaySet},
        {"streak", streak},
        {"completedDays", completedDaysOf(user, subjectId)},
        {"recent7Days", recent(7)},
        {"recent30Days", recent(30)},
        {"badges", Json::array()},
        {"heroStats", Json{{"participantCount", everyone + kSampleLearners},
                           {"todayCheckinCount", onDay + sampleToday}}},
        {"calendar", Json{{"monthKey", day.toString(QStringLiteral("yyyy-MM")).toStdString()},
                          {"selectedDayKey", dayKeyOf(day)},
                          {"days", monthDays}}},
        {"themeCard", themeCard},
        {"workspaceActions", Json{{"wrongAnswersCount", 0}, {"favoritesCount", 0}, {"moreItems", Json::array()}}},
        {"feedPreview", Json{{"activeTab", "all"},
                             {"hasMore", firstPage["hasMore"]},
                             {"tabs", Json::array({Json{{"key", "all"}, {"title", "全部"}},
                                                   Json{{"key", "mine"}, {"title", "我的"}}})},
                             {"items", firstPage["items"]}}}});
  }

  // --- the feed ------------------------------------------------------------------------------

  // The sample learners who finished a subject's set of a past day or today:
  // the same every time for the same subject and day.
  std::vector<Json> sampleEntries(const std::string& subjectId, const QDate& day) {
    std::vector<Json> entries;
    // A day to come has no sample check-ins, which also keeps the dashboard's count for it at
    // zero.
    if (day > today()) return entries;
    const std::string dayText = dayKeyOf(day);
    const std::uint64_t seed = fnv1a(subjectId + dayText);
    // Each sample learner checks in at most once a day: the day's count never
    // exceeds the participants.
    const int count = 6 + static_cast<int>(seed % (kSampleLearners - 5));
    // The count runs from 6 to 16, as the remainder is 0 to 10. The learners are consecutive
    // numbers modulo 16, so no one appears twice in a day, even when the sum wraps, because 16
    // divides the 64-bit range.
    for (int i = 0; i < count; ++i) {
      const std::uint64_t learner = (seed + static_cast<std::uint64_t>(i)) % kSampleLearners;
      // Swaps the lowest part of the hash for the learner's number, so that `h % kSampleLearners`
      // gives the learner while the higher bits vary the rest. A hash of 1003 and learner 5 give
      // 1003 / 16 * 16 = 992, then 997, and 997 % 16 is 5.
      const std::uint64_t h = fnv1a(std::to_string(seed) + "#" + std::to_string(i)) / kSampleLearners * kSampleLearners + learner;
      // Check-in times fall between 06:00 and 21:59: h = 997 leaves 37 minutes, which gives 06:37.
      const int minute = 6 * 60 + static_cast<int>(h % (16 * 60));
      const std::string clock = QTime(minute / 60, minute % 60).toString(QStringLiteral("HH:mm")).toStdString();
      // The id ends in the position within the day, not the learner's number; `baseLikesOf` finds
      // the item again by this id. The figures take different bits of the hash and stay in range:
      // streak 1 to 40, duration 240 to 3239 seconds, accuracy 0.40 to 1.00, likes 0 to 17.
      entries.push_back(Json{{"feedItemId", "feed-" + subjectId + "-" + dayText + "-s" + std::to_string(i)},
                             {"userId", "sample-" + std::to_string(h % kSampleLearners)},
                             {"nickName", toStd(QString::fromUtf8(kSampleNames[h % kSampleLearners]))},
                             {"avatarUrl", ""},
                             {"relativeTimeText", (day == today() ? "今天 " : day.toString(QStringLiteral("MM-dd ")).toStdString()) + clock},
                             {"streakCount", 1 + static_cast<int>((h >> 8) % 40)},
                             {"durationSeconds", 240 + static_cast<int>((h >> 16) % 3000)},
                             {"questionCount", static_cast<int>(kSetSize)},
                             {"objectiveAccuracy", static_cast<double>(40 + (h >> 24) % 61) / 100.0},
                             {"dayKey", dayText},
                             {"baseLikes", static_cast<int>((h >> 32) % 18)}});
    }
    return entries;
  }

  // The learners of the day: the accounts that finished the set (newest
  // first), then the sample learners; "mine" keeps the caller's own.
  std::vector<Json> feedEntries(const Caller& caller, const std::string& subjectId, const QDate& day,
                                const std::string& tab) {
    std::vector<Json> entries;
    const std::string setId = dailyPracticeId(subjectId, day);
    const Json& users = server_.sharedStateFile(QStringLiteral("practice")).data()["users"];
    if (users.is_object()) {
      for (const auto& [userId, user] : users.items()) {
        if (!user.is_object() || !completedOn(user, subjectId, day)) continue;
        if (tab == "mine" && userId != caller.userId.toStdString()) continue;
        const std::string finished = finishedExamOf(user, setId);
        // A completion whose attempt cannot be found still gets its item, with zeros for duration,
        // questions and accuracy.
        const Json summary = finished.empty() ? Json::object() : summaryOf(user, finished);
        std::string nick = nicknameOf(userId);
        if (nick.empty()) nick = "学员" + userId.substr(userId.size() > 4 ? userId.size() - 4 : 0);
        const std::string at = user["daily"].value(setId, "");
        // The ending "-u" and the user id let `like` recognise the caller's own item and
        // `tellOwnerOfLike` find the owner. The time text is cut from a year-first stamp: five
        // characters from 5 are month and day, five from 11 are hour and minute. A shorter stamp
        // shows no time.
        entries.push_back(Json{{"feedItemId", "feed-" + setId + "-u" + userId},
                               {"userId", userId},
                               {"nickName", nick},
                               {"avatarUrl", ""},
                               {"relativeTimeText", at.size() >= 16 ? at.substr(5, 5) + " " + at.substr(11, 5) : ""},
                               {"streakCount", streakOf(user, subjectId, day)},
                               {"durationSeconds", summary.value("durationSeconds", 0)},
                               {"questionCount", summary.value("questionCount", 0)},
                               {"objectiveAccuracy", summary.value("objectiveAccuracy", 0.0)},
                               {"dayKey", dayKeyOf(day)},
                               {"baseLikes", 0}});
      }
    }
    if (tab != "mine") {
      for (Json& entry : sampleEntries(subjectId, day)) entries.push_back(std::move(entry));
    }
    return entries;
  }

  // Who liked an item (read only: nothing is added for an item nobody liked).
  Json likersOf(const std::string& feedItemId) {
    const Json& data = state_->data();
    const auto found = data.find("likes");
    if (found == data.end() || !found->is_object()) return Json::array();
    const Json& likes = *found;
    const Json list = likes.value(feedItemId, Json::array());
    return list.is_array() ? list : Json::array();
  }

  // The writing counterpart of `likersOf`: it creates the list when missing and returns a
  // reference into the state, which the caller changes and then saves.
  Json& likesOf(const std::string& feedItemId) {
    Json& likes = state_->data()["likes"];
    if (!likes.is_object()) likes = Json::object();
    Json& list = likes[feedItemId];
    if (!list.is_array()) list = Json::array();
    return list;
  }

  Json feedPage(const Caller& caller, const std::string& subjectId, const QDate& day, const std::string& tab, int page,
                int pageSize) {
    const std::vector<Json> entries = feedEntries(caller, subjectId, day, tab);
    // With 45 entries and a page size of 20, page 2 starts at 20 and has more, since 40 is below
    // 45. Page 3 starts at 40, gives 5 items and has no more. A page past the end gives an empty
    // list.
    const std::size_t from = static_cast<std::size_t>(std::max(0, page - 1)) * static_cast<std::size_t>(pageSize);
    Json items = Json::array();
    for (std::size_t i = from; i < entries.size() && i < from + static_cast<std::size_t>(pageSize); ++i) {
      Json item = entries[i];
      const Json likes = likersOf(item["feedItemId"].get<std::string>());
      item["liked"] = std::find(likes.begin(), likes.end(), Json(caller.userId.toStdString())) != likes.end();
      // The client sees one total made of the starting likes and the real likers. `baseLikes` is
      // taken out because it is only needed to get there; `like` and `unlike` add up their answers
      // in the same way.
      item["likeCount"] = item["baseLikes"].get<int>() + static_cast<int>(likes.size());
      item.erase("baseLikes");
      items.push_back(item);
    }
    return Json{{"tab", tab},
                {"dayKey", dayKeyOf(day)},
                {"hasMore", from + static_cast<std::size_t>(pageSize) < entries.size()},
                {"items", items}};
  }

  ServerReply feed(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId = r.queryText("subjectId").trimmed().toStdString();
    if (!subjectNameOf(subjectId)) return ServerReply::refuse(QStringLiteral("科目不存在"));
    const QString dayText = r.queryText("dayKey").trimmed();
    const QDate day = dayText.isEmpty() ? today() : QDate::fromString(dayText, QString::fromLatin1(kDayFormat));
    if (!day.isValid()) return ServerReply::refuse(QStringLiteral("日期格式错误"));
    // Any value other than "mine", an absent one included, means the whole feed.
    const std::string tab = r.queryText("tab").trimmed() == QLatin1String("mine") ? "mine" : "all";
    bool pageOk = false, sizeOk = false;
    const int page = r.queryText("page").toInt(&pageOk);
    const int pageSize = r.queryText("pageSize").toInt(&sizeOk);
    // The page number is required, while a missing or unusable page size falls back to the default
    // and a large one is capped at 50.
    if (!pageOk || page < 1) return ServerReply::refuse(QStringLiteral("页码错误"));
    return ServerReply::ok(feedPage(caller, subjectId, day, tab, page, sizeOk && pageSize > 0 ? std::min(pageSize, 50) : kFeedPageSize));
  }

  // One like per user and item; a second changes nothing. Nobody likes their own entry.
  ServerReply like(const ServerRequest& r, const Caller& caller) {
    const Json id = r.body.is_object() ? r.body.value("feedItemId", Json()) : Json();
    if (!id.is_string() || id.get<std::string>().rfind("feed-", 0) != 0) return ServerReply::refuse(QStringLiteral("打卡日志不存在"));
    const std::string itemId = id.get<std::string>();
    // Searched from the end because the user id is the last part, so an earlier "-u" inside the
    // subject id does not mislead it.
    const auto mark = itemId.rfind("-u");
    if (mark != std::string::npos && itemId.substr(mark + 2) == caller.userId.toStdString()) {
      return ServerReply::refuse(QStringLiteral("不能给自己的打卡点赞"));
    }
    Json& likes = likesOf(itemId);
    const Json me(caller.userId.toStdString());
    // The owner is told only when a like is really added, so repeating the request sends no second
    // message. After an unlike, a new like counts as new and is told again.
    if (std::find(likes.begin(), likes.end(), me) == likes.end()) {
      likes.push_back(me);
      state_->save();
      tellOwnerOfLike(itemId, caller);
    }
    return ServerReply::ok(Json{{"likeCount", baseLikesOf(itemId) + static_cast<int>(likes.size())}});
  }

  // The caller's like taken back; none to take changes nothing.
  ServerReply unlike(const ServerRequest& r, const Caller& caller) {
    const Json id = r.body.is_object() ? r.body.value("feedItemId", Json()) : Json();
    if (!id.is_string() || id.get<std::string>().rfind("feed-", 0) != 0) return ServerReply::refuse(QStringLiteral("打卡日志不存在"));
    const std::string itemId = id.get<std::string>();
    Json& likes = likesOf(itemId);
    const auto mine = std::find(likes.begin(), likes.end(), Json(caller.userId.toStdString()));
    // Saves only when a like was there to remove. The answer carries the current count either way,
    // and nothing is posted to the owner.
    if (mine != likes.end()) {
      likes.erase(mine);
      state_->save();
    }
    return ServerReply::ok(Json{{"likeCount", baseLikesOf(itemId) + static_cast<int>(likes.size())}});
  }

  // The likes a sample learner's item starts with; 0 for an account's.
  int baseLikesOf(const std::string& itemId) {
    int base = 0;
    // A sample learner's item starts with the likes of other learners.
    const auto sample = itemId.rfind("-s");
    if (sample != std::string::npos && itemId.size() > 16) {
      // For "feed-s1-<day>-s3" this leaves "s1-<day>", 13 characters: the last ten are the day and
      // the first 13 - 11 = 2 are the subject. The 11 is the day plus its hyphen. An account's
      // item is cut to something that matches no sample id, so its base stays 0.
      const std::string rest = itemId.substr(5, sample - 5);  // <subjectId>-<day>
      if (rest.size() > 11) {
        const QDate day = QDate::fromString(QString::fromStdString(rest.substr(rest.size() - 10)), QString::fromLatin1(kDayFormat));
        // The starting likes are not stored, so the day's sample items are built again and the one
        // with this id is looked up. An id that matches none of them gives 0.
        for (const Json& entry : sampleEntries(rest.substr(0, rest.size() - 11), day)) {
          if (entry["feedItemId"] == itemId) base = entry["baseLikes"].get<int>();
        }
      }
    }
    return base;
  }

  // An account's own item ("feed-daily-<subjectId>-<day>-u<userId>") liked
  // by another account: the owner hears of it.
  void tellOwnerOfLike(const std::string& itemId, const Caller& caller) {
    const auto mark = itemId.rfind("-u");
    // Sample learners' items normally have no "-u" part and end here, as nobody is there to be
    // told.
    if (mark == std::string::npos || mark < 17) return;
    const std::string owner = itemId.substr(mark + 2);
    const std::string setId = itemId.substr(5, mark - 5);  // daily-<subjectId>-<day>
    if (owner.empty() || owner == caller.userId.toStdString() || setId.size() < 17) return;
    // "daily-s1-<day>" has 19 characters: the day is the last ten, and the subject starts after
    // the six of "daily-" and runs for 19 - 17 = 2. The 17 is "daily-", the hyphen before the day,
    // and the day itself.
    const std::string dayKey = setId.substr(setId.size() - 10);
    const std::string subjectId = setId.substr(6, setId.size() - 17);
    std::string from = nicknameOf(caller.userId.toStdString());
    if (from.empty()) from = "学员" + caller.userId.right(4).toStdString();
    server_.shared<MessageInbox>().postCheckInLike(QString::fromStdString(owner),
                                                   {subjectId, dayKey, from, "完成了 " + dayKey + " 的每日打卡"});
  }

  // --- the leaderboard ---------------------------------------------------------------------------

  ServerReply leaderboard(const ServerRequest& r, const Caller& caller) {
    const std::string subjectId = r.queryText("subjectId").trimmed().toStdString();
    if (!subjectNameOf(subjectId)) return ServerReply::refuse(QStringLiteral("科目不存在"));
    const QString range = r.queryText("range").trimmed();
    if (range != QLatin1String("weekly") && range != QLatin1String("monthly")) {
      return ServerReply::refuse(QStringLiteral("排行范围错误"));
    }
    const int days = range == QLatin1String("weekly") ? 7 : 30;
    const QDate now = today();
    std::vector<Json> entries;
    // The sample learners: completions over the range drawn from the subject.
    for (int i = 0; i < kSampleLearners; ++i) {
      // Depends on the subject and the learner but not on the date, so the sample learners'
      // standings stay the same from day to day. They give 1 to 7 completed days for the weekly
      // range, or 1 to 30 for the monthly one, and an accuracy of 0.45 to 0.99.
      const std::uint64_t h = fnv1a(subjectId + "#learner" + std::to_string(i));
      const int done = 1 + static_cast<int>(h % static_cast<std::uint64_t>(days));
      entries.push_back(Json{{"userId", "sample-" + std::to_string(i)},
                             {"nickName", toStd(QString::fromUtf8(kSampleNames[i]))},
                             {"completedDays", done},
                             {"objectiveAccuracy", static_cast<double>(45 + (h >> 12) % 55) / 100.0}});
    }
    const Json& users = server_.sharedStateFile(QStringLiteral("practice")).data()["users"];
    if (users.is_object()) {
      for (const auto& [userId, user] : users.items()) {
        if (!user.is_object()) continue;
        int done = 0;
        double accuracy = 0;
        // The range is a rolling window that includes today: weekly covers today and the six days
        // before it.
        for (int back = 0; back < days; ++back) {
          const QDate d = now.addDays(-back);
          if (!completedOn(user, subjectId, d)) continue;
          ++done;
          const std::string finished = finishedExamOf(user, dailyPracticeId(subjectId, d));
          // A day whose attempt cannot be found adds nothing here but still counts in `done`, so
          // it lowers the average.
          if (!finished.empty()) accuracy += summaryOf(user, finished)["objectiveAccuracy"].get<double>();
        }
        // Learners with nothing completed in the range are left off, which also keeps the division
        // below from having a zero divisor.
        if (done == 0) continue;
        entries.push_back(Json{{"userId", userId},
                               {"nickName", nicknameOf(userId)},
                               {"completedDays", done},
                               {"objectiveAccuracy", accuracy / done}});
      }
    }
    // More completed days come first, then the higher accuracy. On a full tie the stable sort
    // keeps the order of insertion, which puts sample learners ahead of accounts.
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
      if (a["completedDays"] != b["completedDays"]) return a["completedDays"].get<int>() > b["completedDays"].get<int>();
      return a["objectiveAccuracy"].get<double>() > b["objectiveAccuracy"].get<double>();
    });
    Json items = Json::array();
    Json currentUser = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Json entry = entries[i];
      entry["rank"] = static_cast<int>(i) + 1;
      entry["avatarUrl"] = "";
      // The whole list is walked although only 50 entries are sent, so a caller ranked 73rd still
      // gets their own row. It stays null when the caller completed nothing in the range. Ranks
      // are positions, so ties do not share one.
      if (entry["userId"] == caller.userId.toStdString()) currentUser = entry;
      if (i < 50) items.push_back(entry);
    }
    return ServerReply::ok(Json{{"range", range.toStdString()}, {"items", items}, {"currentUser", currentUser}});
  }

  // --- redo -----------------------------------------------------------------------------------------

  // The same questions again: the day's unfinished attempt is dropped (a
  // later open starts afresh) and the reset counted; the day's set comes back.
  ServerReply reset(const ServerRequest& r, const Caller& caller) {
    const Json subjectField = r.body.is_object() ? r.body.value("subjectId", Json("")) : Json("");
    const std::string subjectId = subjectField.is_string() ? subjectField.get<std::string>() : "";
    const auto subjectName = subjectNameOf(subjectId);
    if (!subjectName) return ServerReply::refuse(QStringLiteral("科目不存在"));
    const QDate now = today();
    const std::string setId = dailyPracticeId(subjectId, now);
    // A page left open past midnight sends the previous day's id and is refused. A body that is
    // not an object never gets this far, since it gives an empty subject, which is refused above.
    if (r.body.value("dailyPracticeId", Json("")) != setId) return ServerReply::refuse(QStringLiteral("只能重做今日的打卡"));
    Json& resets = resetsOf(caller, setId);
    resets["resetCount"] = resets.value("resetCount", 0) + 1;
    // Dropped by id rather than by time: a reset and an attempt can share a millisecond.
    const Json user = practiceOf(caller);
    if (!resets["dropped"].is_array()) resets["dropped"] = Json::array();
    // Drops every unfinished attempt, not just the latest. With two of them, the first round adds
    // the newer id, the second finds the older one, and the third finds nothing. Each round must
    // add the id it was given, because that is what makes the next search pass over it.
    for (std::string live = liveAttemptOf(user, setId, resets["dropped"]); !live.empty();
         live = liveAttemptOf(user, setId, resets["dropped"])) {
      resets["dropped"].push_back(live);
    }
    resets["resetAt"] = AppClock::get().now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    state_->save();
    // Built after the drops, so the set comes back with the raised reset count and no attempt to
    // resume. The finished attempt is untouched, and the day stays completed if it was.
    return ServerReply::ok(todaySetOf(caller, user, subjectId, *subjectName, now));
  }

  DevServer& server_;
  AccountStore& accounts_;
  // Holds the resets and the likes and is owned by this object, unlike the practice document,
  // which is fetched from the server on each use.
  std::unique_ptr<StateFile> state_;
};

}  // namespace

void installDailyPracticeRoutes(DevServer& server) { server.keep(std::make_unique<DailyPracticeArea>(server)).install(); }

}  // namespace pellbrook::devserver
