/*
 * Turns the dashboard, feed and leaderboard JSON into plain records and the dashboard's parts back
 * into JSON. DailyPracticeDashboard::fromMap is the root for the main page: it reads its own
 * fields and hands nested maps and lists to the records' own fromMap, so one wrong value deep down
 * fails the whole read. The toMap side mirrors the same keys because a dashboard changed on the
 * device is stored through it and must read back equal. Feed pages and leaderboards are read but
 * have no way back to JSON.
 */
#include "data/areas/daily_practice/daily_practice_records.h"

#include "data/areas/daily_practice/daily_practice_fields.h"

namespace pellbrook {

using daily_fields::Fields;
using daily_fields::recordOrNull;
using daily_fields::recordsJson;
using daily_fields::textsJson;

DailyPracticeSection DailyPracticeSection::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeSection");
  // A missing questionType becomes -1, not 0, so that it stays distinct from a type sent as 0. The
  // values are placed by position and must follow the struct's order.
  return {f.text("key"), f.text("title"), f.integer("questionType", -1), f.integer("count"), f.texts("questionIds")};
}

// The ids are written as texts whatever they arrived as: 12 is read as "12" and stored as "12".
// The record reads back equal, though the JSON differs from the server's.
Json DailyPracticeSection::toMap() const {
  return Json{{"key", toStd(key)},
              {"title", toStd(title)},
              {"questionType", questionType},
              {"count", count},
              {"questionIds", textsJson(questionIds)}};
}

DailyPracticeToday DailyPracticeToday::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeToday");
  DailyPracticeToday t;
  t.dailyPracticeId = f.text("dailyPracticeId");
  t.subjectId = f.text("subjectId");
  t.subjectName = f.text("subjectName");
  t.dayKey = f.text("dayKey");
  // The fallback is the field's own initial value, so an absent title leaves the default set in
  // the struct.
  t.displayTitle = f.text("displayTitle", t.displayTitle);
  t.level = f.text("level");
  t.resetCount = f.integer("resetCount");
  t.attemptCount = f.integer("attemptCount");
  t.isCompleted = f.flag("isCompleted");
  // Absent means allowed here, whereas the theme card's canReset reads as false when absent. The
  // two flags can therefore disagree on a reply that leaves both out.
  t.canReset = f.flag("canReset", true);
  t.canResume = f.flag("canResume");
  t.currentAttemptExamId = f.text("currentAttemptExamId");
  t.questionIds = f.texts("questionIds");
  t.sections = f.records<DailyPracticeSection>("sections");
  return t;
}

// Writes canReset even when it holds its default, so a stored false does not turn into true on the
// next read.
Json DailyPracticeToday::toMap() const {
  return Json{{"dailyPracticeId", toStd(dailyPracticeId)},
              {"subjectId", toStd(subjectId)},
              {"subjectName", toStd(subjectName)},
              {"dayKey", toStd(dayKey)},
              {"displayTitle", toStd(displayTitle)},
              {"level", toStd(level)},
              {"resetCount", resetCount},
              {"attemptCount", attemptCount},
              {"isCompleted", isCompleted},
              {"canReset", canReset},
              {"canResume", canResume},
              {"currentAttemptExamId", toStd(currentAttemptExamId)},
              {"questionIds", textsJson(questionIds)},
              {"sections", recordsJson(sections)}};
}

DailyPracticeThemeCardResult DailyPracticeThemeCardResult::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeThemeCardResult");
  // Mostly counts in a row, placed by position: swapping two of them would compile and show wrong
  // figures. Keep the order of the struct's declaration.
  return {f.text("examId"),
          f.integer("durationSeconds"),
          f.integer("questionCount"),
          f.fraction("objectiveAccuracy"),
          f.integer("objectiveRightCount"),
          f.integer("objectiveAnsweredCount"),
          f.integer("objectiveTotalCount"),
          f.integer("subjectiveCompletedCount"),
          f.integer("subjectiveTotalCount")};
}

Json DailyPracticeThemeCardResult::toMap() const {
  return Json{{"examId", toStd(examId)},
              {"durationSeconds", durationSeconds},
              {"questionCount", questionCount},
              {"objectiveAccuracy", objectiveAccuracy},
              {"objectiveRightCount", objectiveRightCount},
              {"objectiveAnsweredCount", objectiveAnsweredCount},
              {"objectiveTotalCount", objectiveTotalCount},
              {"subjectiveCompletedCount", subjectiveCompletedCount},
              {"subjectiveTotalCount", subjectiveTotalCount}};
}

DailyPracticeEmptyState DailyPracticeEmptyState::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeEmptyState");
  return {f.text("title"), f.text("message")};
}

Json DailyPracticeEmptyState::toMap() const { return Json{{"title", toStd(title)}, {"message", toStd(message)}}; }

// Filled by name rather than by position, so the order of these lines is free. Absent flags read
// as false, which leaves a missing or empty card neither open, resettable nor resumable.
DailyPracticeThemeCard DailyPracticeThemeCard::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeThemeCard");
  DailyPracticeThemeCard c;
  c.subjectId = f.text("subjectId");
  c.title = f.text("title");
  c.subtitle = f.text("subtitle");
  c.coverImageUrl = f.text("coverImageUrl");
  c.dayKey = f.text("dayKey");
  c.status = f.text("status");
  c.isToday = f.flag("isToday");
  c.hasPlan = f.flag("hasPlan");
  c.completed = f.flag("completed");
  c.allowOpen = f.flag("allowOpen");
  c.canReset = f.flag("canReset");
  c.canResume = f.flag("canResume");
  c.actionType = f.text("actionType");
  c.dailyPracticeId = f.text("dailyPracticeId");
  c.currentAttemptExamId = f.text("currentAttemptExamId");
  c.viewExamId = f.text("viewExamId");
  c.questionIds = f.texts("questionIds");
  c.sections = f.records<DailyPracticeSection>("sections");
  c.buttonText = f.text("buttonText");
  c.streakText = f.text("streakText");
  c.validTimeText = f.text("validTimeText");
  c.deadlineText = f.text("deadlineText");
  // These two are lenient about the outer kind only: a text or a list reads as none, but a map
  // such as {"title": 5} still throws from inside.
  c.emptyState = f.recordIfMap<DailyPracticeEmptyState>("emptyState");
  c.resultSummary = f.recordIfMap<DailyPracticeThemeCardResult>("resultSummary");
  return c;
}

// An optional part that is missing is written as null, which recordIfMap reads back as none. A
// default-built part would instead come back as present but blank.
Json DailyPracticeThemeCard::toMap() const {
  return Json{{"subjectId", toStd(subjectId)},
              {"title", toStd(title)},
              {"subtitle", toStd(subtitle)},
              {"coverImageUrl", toStd(coverImageUrl)},
              {"dayKey", toStd(dayKey)},
              {"status", toStd(status)},
              {"isToday", isToday},
              {"hasPlan", hasPlan},
              {"completed", completed},
              {"allowOpen", allowOpen},
              {"canReset", canReset},
              {"canResume", canResume},
              {"actionType", toStd(actionType)},
              {"dailyPracticeId", toStd(dailyPracticeId)},
              {"currentAttemptExamId", toStd(currentAttemptExamId)},
              {"viewExamId", toStd(viewExamId)},
              {"questionIds", textsJson(questionIds)},
              {"sections", recordsJson(sections)},
              {"buttonText", toStd(buttonText)},
              {"streakText", toStd(streakText)},
              {"validTimeText", toStd(validTimeText)},
              {"deadlineText", toStd(deadlineText)},
              {"emptyState", recordOrNull(emptyState)},
              {"resultSummary", recordOrNull(resultSummary)}};
}

DailyPracticeMonthDay DailyPracticeMonthDay::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeMonthDay");
  // A day that does not say otherwise counts as part of the month shown; the other flags default
  // to false. The values run row by row in the struct's order, not down the columns.
  return {f.text("dayKey"),    f.flag("inCurrentMonth", true), f.flag("hasPlan"),
          f.flag("completed"), f.flag("isToday"),              f.flag("isFuture")};
}

Json DailyPracticeMonthDay::toMap() const {
  return Json{{"dayKey", toStd(dayKey)}, {"inCurrentMonth", inCurrentMonth}, {"hasPlan", hasPlan},
              {"completed", completed},  {"isToday", isToday},               {"isFuture", isFuture}};
}

// selectedDayKey is the first choice when the controller works out which day a dashboard is of, so
// it decides where the dashboard is cached and stored. An absent list of days reads as empty.
DailyPracticeMonthCalendar DailyPracticeMonthCalendar::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeMonthCalendar");
  return {f.text("monthKey"), f.text("selectedDayKey"), f.records<DailyPracticeMonthDay>("days")};
}

Json DailyPracticeMonthCalendar::toMap() const {
  return Json{{"monthKey", toStd(monthKey)}, {"selectedDayKey", toStd(selectedDayKey)}, {"days", recordsJson(days)}};
}

// Serves both the 7-day and the 30-day list of the dashboard. Neither list's length is checked, so
// code that draws them must not count on 7 or 30 entries.
DailyPracticeCalendarItem DailyPracticeCalendarItem::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeCalendarItem");
  return {f.text("dayKey"), f.flag("completed")};
}

Json DailyPracticeCalendarItem::toMap() const { return Json{{"dayKey", toStd(dayKey)}, {"completed", completed}}; }

// When the dashboard has no heroStats, this is given an empty map and both counts read 0.
DailyPracticeHeroStats DailyPracticeHeroStats::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeHeroStats");
  return {f.integer("participantCount"), f.integer("todayCheckinCount")};
}

Json DailyPracticeHeroStats::toMap() const {
  return Json{{"participantCount", participantCount}, {"todayCheckinCount", todayCheckinCount}};
}

DailyPracticeWorkspaceMoreItem DailyPracticeWorkspaceMoreItem::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeWorkspaceMoreItem");
  // `value` must be a text: a bare 12 throws here, unlike the elements of an id list, which are
  // turned into text.
  return {f.text("key"), f.text("title"), f.text("value"), f.text("subtitle")};
}

Json DailyPracticeWorkspaceMoreItem::toMap() const {
  return Json{{"key", toStd(key)}, {"title", toStd(title)}, {"value", toStd(value)}, {"subtitle", toStd(subtitle)}};
}

// The counts and the list have defaults of their own, so a reply with only moreItems still reads,
// with both counts at 0.
DailyPracticeWorkspaceActions DailyPracticeWorkspaceActions::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeWorkspaceActions");
  return {f.integer("wrongAnswersCount"), f.integer("favoritesCount"),
          f.records<DailyPracticeWorkspaceMoreItem>("moreItems")};
}

Json DailyPracticeWorkspaceActions::toMap() const {
  return Json{{"wrongAnswersCount", wrongAnswersCount},
              {"favoritesCount", favoritesCount},
              {"moreItems", recordsJson(moreItems)}};
}

DailyPracticeFeedTab DailyPracticeFeedTab::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeFeedTab");
  return {f.text("key"), f.text("title")};
}

Json DailyPracticeFeedTab::toMap() const { return Json{{"key", toStd(key)}, {"title", toStd(title)}}; }

// Accepts each key in two spellings. {"LikeCount": 3} gives a count of 3; if both spellings are
// present the camel-case one wins; with neither, the default applies. A field added here needs
// both names.
DailyPracticeFeedItem DailyPracticeFeedItem::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeFeedItem");
  DailyPracticeFeedItem item;
  item.feedItemId = f.text(f.either("feedItemId", "FeedItemId"));
  item.userId = f.text(f.either("userId", "UserId"));
  item.nickName = f.text(f.either("nickName", "NickName"));
  item.avatarUrl = f.text(f.either("avatarUrl", "AvatarUrl"));
  item.relativeTimeText = f.text(f.either("relativeTimeText", "RelativeTimeText"));
  item.streakCount = f.integer(f.either("streakCount", "StreakCount"));
  item.durationSeconds = f.integer(f.either("durationSeconds", "DurationSeconds"));
  item.questionCount = f.integer(f.either("questionCount", "QuestionCount"));
  item.objectiveAccuracy = f.fraction(f.either("objectiveAccuracy", "ObjectiveAccuracy"));
  item.dayKey = f.text(f.either("dayKey", "DayKey"));
  item.liked = f.flag(f.either("liked", "Liked"));
  item.likeCount = f.integer(f.either("likeCount", "LikeCount"));
  return item;
}

// Writes the camel-case spelling only. That is the one fromMap tries first, so items that arrived
// in the other spelling still read back after being stored.
Json DailyPracticeFeedItem::toMap() const {
  return Json{{"feedItemId", toStd(feedItemId)},
              {"userId", toStd(userId)},
              {"nickName", toStd(nickName)},
              {"avatarUrl", toStd(avatarUrl)},
              {"relativeTimeText", toStd(relativeTimeText)},
              {"streakCount", streakCount},
              {"durationSeconds", durationSeconds},
              {"questionCount", questionCount},
              {"objectiveAccuracy", objectiveAccuracy},
              {"dayKey", toStd(dayKey)},
              {"liked", liked},
              {"likeCount", likeCount}};
}

// Leaves the original untouched and returns the changed item. A missing count keeps the old one,
// while a count of 0 is a real value: with 4 likes, nullopt leaves 4 and 0 gives 0.
DailyPracticeFeedItem DailyPracticeFeedItem::copyWith(bool newLiked, std::optional<int> newLikeCount) const {
  DailyPracticeFeedItem copy = *this;
  copy.liked = newLiked;
  if (newLikeCount) copy.likeCount = *newLikeCount;
  return copy;
}

DailyPracticeFeedPreview DailyPracticeFeedPreview::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeFeedPreview");
  // The "all" fallback covers an absent key only; an empty text sent by the server stays empty.
  return {f.text("activeTab", QStringLiteral("all")), f.flag("hasMore"), f.records<DailyPracticeFeedTab>("tabs"),
          f.records<DailyPracticeFeedItem>("items")};
}

// The tabs are written along with the items: storing a preview after a like replaces the whole
// saved dashboard, and a part left out here would be gone on the next restore.
Json DailyPracticeFeedPreview::toMap() const {
  return Json{{"activeTab", toStd(activeTab)},
              {"hasMore", hasMore},
              {"tabs", recordsJson(tabs)},
              {"items", recordsJson(items)}};
}

// One page of the feed. It needs no toMap because its items and hasMore are copied into the
// dashboard's preview, which is what gets stored.
DailyPracticeFeed DailyPracticeFeed::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeFeed");
  return {f.text("tab", QStringLiteral("all")), f.text("dayKey"), f.flag("hasMore"),
          f.records<DailyPracticeFeedItem>("items")};
}

DailyPracticeLeaderboardEntry DailyPracticeLeaderboardEntry::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeLeaderboardEntry");
  // Checked but not kept: a number in either key fails the whole leaderboard, though no field here
  // would hold it.
  f.checkText("userId");
  f.checkText("avatarUrl");
  return {f.integer("rank"), f.text("nickName"), f.integer("completedDays"), f.fraction("objectiveAccuracy")};
}

// currentUser is none when the server sends null or anything but a map, so a caller must test it
// before use. `range` is checked and dropped; the caller knows which one it asked for.
DailyPracticeLeaderboard DailyPracticeLeaderboard::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeLeaderboard");
  f.checkText("range");
  return {f.records<DailyPracticeLeaderboardEntry>("items"),
          f.recordIfMap<DailyPracticeLeaderboardEntry>("currentUser")};
}

DailyPracticeDashboard DailyPracticeDashboard::fromMap(const Json& map) {
  const Fields f(map, "DailyPracticeDashboard");
  // Looked up by hand because Fields::record would read an absent part as an empty map.
  const Json* today = presentField(map, "today");
  // Without this an empty map would pass as a dashboard with a blank set, and the controller would
  // cache it, store it and show it.
  if (!today) throw JsonFieldError("DailyPracticeDashboard: today is required");
  if (!today->is_object()) throw JsonFieldError("DailyPracticeDashboard: today must be a map");
  DailyPracticeDashboard d;
  d.today = DailyPracticeToday::fromMap(*today);
  d.streak = f.integer("streak");
  d.completedDays = f.integer("completedDays");
  d.recent7Days = f.records<DailyPracticeCalendarItem>("recent7Days");
  d.recent30Days = f.records<DailyPracticeCalendarItem>("recent30Days");
  d.badges = f.records<DailyPracticeBadge>("badges");
  // From here on an absent part becomes a record of defaults, while one of the wrong kind still
  // throws. A missing calendar, for example, has an empty selected day, so the controller falls
  // back to today's dayKey.
  d.heroStats = f.record<DailyPracticeHeroStats>("heroStats");
  d.calendar = f.record<DailyPracticeMonthCalendar>("calendar");
  d.themeCard = f.record<DailyPracticeThemeCard>("themeCard");
  d.workspaceActions = f.record<DailyPracticeWorkspaceActions>("workspaceActions");
  d.feedPreview = f.record<DailyPracticeFeedPreview>("feedPreview");
  return d;
}

// Must list every field fromMap reads. The controller saves this map after a feed or like change,
// so a field added to the reader alone would be lost from the snapshot with the next like.
Json DailyPracticeDashboard::toMap() const {
  return Json{{"today", today.toMap()},
              {"streak", streak},
              {"completedDays", completedDays},
              {"recent7Days", recordsJson(recent7Days)},
              {"recent30Days", recordsJson(recent30Days)},
              {"badges", recordsJson(badges)},
              {"heroStats", heroStats.toMap()},
              {"calendar", calendar.toMap()},
              {"themeCard", themeCard.toMap()},
              {"workspaceActions", workspaceActions.toMap()},
              {"feedPreview", feedPreview.toMap()}};
}

// Joins the two parts with a dot only when both exist. " 5 min " with a streak of 3 gives "5 min ·
// 连续打卡 3 天", a blank meta gives the streak text alone, and a streak of 0 or less gives "5 min".
QString formatDailyPracticeFeedMeta(const QString& meta, int streak) {
  const QString trimmed = meta.trimmed();
  if (streak < 1) return trimmed;
  const QString streakText = QStringLiteral("连续打卡 %1 天").arg(streak);
  return trimmed.isEmpty() ? streakText : trimmed + QStringLiteral(" · ") + streakText;
}

}  // namespace pellbrook
