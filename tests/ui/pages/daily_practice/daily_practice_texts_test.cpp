/*
 * Checks the free functions that turn daily practice data into what the page shows: short texts,
 * the visible part of the calendar, the feed tab, the tokens that tell when the feed has changed,
 * and the action behind the theme card. The tests are tables of inputs beside expected results,
 * with small builders for the month, tabs and dashboards. They work on plain values, with no
 * server or event loop, so the cases do not depend on each other.
 */
#include "ui/pages/daily_practice/daily_practice_texts.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace pellbrook {
namespace {

using namespace daily;

TEST(DailyPracticeTextsTest, HeaderBadgeStreakAndDayNumber) {
  struct Case {
    const char* dayKey;
    const char* badge;
    const char* number;
  };
  // A key must be a real date as well as look like one: February 30 gets the placeholder just as
  // "tomorrow" does. Spaces around a key are ignored, and the day number loses its leading zero,
  // so 05 gives "5".
  for (const Case& c : {Case{"2026-03-05", "[03.05]", "5"}, Case{" 2026-12-31 ", "[12.31]", "31"},
                        Case{"2026-02-30", "[--.--]", ""}, Case{"tomorrow", "[--.--]", ""}, Case{"", "[--.--]", ""}}) {
    SCOPED_TRACE(c.dayKey);
    EXPECT_EQ(headerBadge(QString::fromUtf8(c.dayKey)), QString::fromUtf8(c.badge));
    EXPECT_EQ(dayNumber(QString::fromUtf8(c.dayKey)), QString::fromUtf8(c.number));
  }
  struct Streak {
    const char* text;
    const char* shown;
  };
  // The prefix 已坚持打卡 is taken off once: a doubled one leaves one behind, and a text without it
  // passes through unchanged.
  for (const Streak& c : {Streak{"已坚持打卡3天", "3天"}, Streak{"已坚持打卡已坚持打卡2天", "已坚持打卡2天"},
                          Streak{"连续 4 天", "连续 4 天"}, Streak{"", ""}}) {
    EXPECT_EQ(streakFigure(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
  }
}

// The number in a key is the day's index in the list, so an expected range can be read straight
// from the selected key. The keys are not dates, so the row has to be found by comparing keys.
QList<DailyPracticeMonthDay> monthOf(int count) {
  QList<DailyPracticeMonthDay> days;
  for (int i = 0; i < count; ++i) {
    DailyPracticeMonthDay day;
    day.dayKey = QStringLiteral("d%1").arg(i);
    days << day;
  }
  return days;
}

TEST(DailyPracticeTextsTest, CollapsedCalendarShowsTheWeekRowOfTheSelectedDay) {
  struct Case {
    const char* what;
    int count;
    const char* selected;
    std::pair<int, int> range;
  };
  // Ranges include their start and exclude their end. For d15, 15 / 7 is row 2, which covers 14 to
  // 21. For d30 in a month of 31 the row would be 28 to 35 and is cut to 31.
  const Case cases[] = {
      {"fewer than 8 days show whole", 7, "d6", {0, 7}},
      {"the first row", 35, "d3", {0, 7}},
      {"a middle row", 35, "d15", {14, 21}},
      {"a row's first day", 35, "d28", {28, 35}},
      {"a short last row", 31, "d30", {28, 31}},
      {"no day matches: the first row", 35, "2026-01-01", {0, 7}},
      {"an empty month", 0, "d0", {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collapsedRange(monthOf(c.count), QString::fromUtf8(c.selected)), c.range) << c.what;
  }
  EXPECT_EQ(weekdayLabel(0), QStringLiteral("一"));
  EXPECT_EQ(weekdayLabel(6), QStringLiteral("日"));
  // Indexes past the week wrap round: 15 is two weeks and one day, so it gets the label of index
  // 1.
  EXPECT_EQ(weekdayLabel(15), QStringLiteral("二"));
}

TEST(DailyPracticeTextsTest, PercentagesDurationsAndInitials) {
  // Halves round up: 0.125 is 12.5 and gives 13%, 0.005 is 0.5 and gives 1%. 0.994 is 99.4 and
  // stays at 99%.
  const std::pair<double, const char*> percents[] = {{0.125, "13%"}, {0.0, "0%"},  {0.756, "76%"},
                                                     {1.0, "100%"},  {0.005, "1%"}, {0.994, "99%"}};
  for (const auto& [fraction, text] : percents) EXPECT_EQ(percent(fraction), QString::fromUtf8(text)) << fraction;

  // A negative time counts as zero. From 3600 seconds on, the text switches to hours and minutes
  // and drops the seconds: 3725 is 1 hour, 2 minutes and 5 seconds, shown as 1小时02分. The smaller
  // unit keeps two digits.
  const std::pair<int, const char*> durations[] = {{-5, "0分00秒"}, {0, "0分00秒"},      {59, "0分59秒"},
                                                   {60, "1分00秒"},  {125, "2分05秒"},     {3599, "59分59秒"},
                                                   {3600, "1小时00分"}, {3725, "1小时02分"}, {36000, "10小时00分"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(logDuration(seconds), QString::fromUtf8(text)) << seconds;

  // An initial is one character as the reader sees it, which may be several code points: the emoji
  // is a joined sequence, and the accented e is a letter plus a combining mark. Taking the first
  // code unit would break both.
  const std::pair<const char*, const char*> initials[] = {
      {"  小明 ", "小"}, {"", "?"}, {"   ", "?"}, {"Emma", "E"}, {"👩‍💻程序媛", "👩‍💻"}, {"e\u0301clair", "e\u0301"}};
  for (const auto& [name, initial] : initials) {
    EXPECT_EQ(avatarInitial(QString::fromUtf8(name)), QString::fromUtf8(initial)) << name;
  }
}

DailyPracticeFeedTab tab(const char* key) { return DailyPracticeFeedTab{QString::fromUtf8(key), QString::fromUtf8(key)}; }

TEST(DailyPracticeTextsTest, TheFeedTabShownFirst) {
  struct Case {
    const char* what;
    QList<DailyPracticeFeedTab> tabs;
    const char* active;
    const char* key;
  };
  // The order of choice is "all" if it is among the tabs, then the active tab if it is among them,
  // then the first tab. With no tabs the defaults stand in, and as they contain "all", the active
  // "mine" loses.
  const Case cases[] = {
      {"no tabs: the defaults, all", {}, "mine", "all"},
      {"all among the tabs wins", {tab("mine"), tab("all")}, "mine", "all"},
      {"the active tab without all", {tab("mine"), tab("friends")}, "friends", "friends"},
      {"an empty active tab: the first", {tab("mine"), tab("friends")}, "", "mine"},
      {"an active tab not among them: the first", {tab("mine")}, "hot", "mine"},
  };
  for (const Case& c : cases) {
    DailyPracticeFeedPreview preview;
    preview.tabs = c.tabs;
    preview.activeTab = QString::fromUtf8(c.active);
    EXPECT_EQ(feedTabKey(preview), QString::fromUtf8(c.key)) << c.what;
  }
  const QList<DailyPracticeFeedTab> defaults = feedTabs(DailyPracticeFeedPreview{});
  ASSERT_EQ(defaults.size(), 2);
  EXPECT_EQ(defaults[0].title, QStringLiteral("全部"));
  EXPECT_EQ(defaults[1].key, QStringLiteral("mine"));
  EXPECT_EQ(defaults[1].title, QStringLiteral("我的"));
}

DailyPracticeFeedItem feedItemOf(const char* id) {
  DailyPracticeFeedItem item;
  item.feedItemId = QString::fromUtf8(id);
  return item;
}

// The subject comes from the theme card and the day from the calendar's selection; together they
// form the context token s1#2026-03-05.
DailyPracticeDashboard feedDashboard() {
  DailyPracticeDashboard d;
  d.themeCard.subjectId = QStringLiteral("s1");
  d.calendar.selectedDayKey = QStringLiteral("2026-03-05");
  d.feedPreview.items = {feedItemOf("f1")};
  d.feedPreview.items[0].likeCount = 2;
  return d;
}

TEST(DailyPracticeTextsTest, SyncTokensChangeWithWhatThePreviewShows) {
  const DailyPracticeDashboard base = feedDashboard();
  EXPECT_EQ(feedContextToken(base), QStringLiteral("s1#2026-03-05"));
  // The sync token begins with the context token and ends with the item as id, liked flag and like
  // count, hence f1:false:2.
  EXPECT_EQ(feedSyncToken(base), QStringLiteral("s1#2026-03-05#all#0#f1:false:2"));
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(DailyPracticeDashboard&);
    bool contextChanges;
  };
  // The case of another tab has no tab list, where feedTabKey would still answer "all". The sync
  // token must therefore follow activeTab itself, or this change would go unnoticed.
  const Case cases[] = {
      {"a like", [](DailyPracticeDashboard& d) { d.feedPreview.items[0].liked = true; }, false},
      {"a like count", [](DailyPracticeDashboard& d) { d.feedPreview.items[0].likeCount = 3; }, false},
      {"more pages", [](DailyPracticeDashboard& d) { d.feedPreview.hasMore = true; }, false},
      {"another tab", [](DailyPracticeDashboard& d) { d.feedPreview.activeTab = QStringLiteral("mine"); }, false},
      {"another item", [](DailyPracticeDashboard& d) { d.feedPreview.items << feedItemOf("f2"); }, false},
      {"another day", [](DailyPracticeDashboard& d) { d.calendar.selectedDayKey = QStringLiteral("2026-03-04"); }, true},
      {"another subject", [](DailyPracticeDashboard& d) { d.themeCard.subjectId = QStringLiteral("s2"); }, true},
  };
  for (const Case& c : cases) {
    // Starts from a fresh copy, so a difference comes from this one change.
    DailyPracticeDashboard changed = base;
    c.change(changed);
    EXPECT_NE(feedSyncToken(changed), feedSyncToken(base)) << c.what;
    // Checks both directions: a new day or subject must change the context token, and likes,
    // paging, tabs and items must leave it alone.
    EXPECT_EQ(feedContextToken(changed) != feedContextToken(base), c.contextChanges) << c.what;
  }
}

// Today's set and the card differ on purpose in id, day, title and exam: daily-1 with e-live
// against daily-0 with e-view. The resulting map thus shows which of the two was read.
DailyPracticeDashboard actionDashboard(const char* actionType, bool allowOpen, bool canResume = false,
                                       const char* viewExamId = "e-view") {
  DailyPracticeDashboard d;
  d.today.subjectId = QStringLiteral("s1");
  d.today.dailyPracticeId = QStringLiteral("daily-1");
  d.today.dayKey = QStringLiteral("2026-03-05");
  d.today.displayTitle = QStringLiteral("今日打卡");
  d.today.questionIds = {QStringLiteral("q1"), QStringLiteral("q2")};
  d.today.canResume = canResume;
  d.today.currentAttemptExamId = QStringLiteral("e-live");
  d.themeCard.subjectId = QStringLiteral("s1");
  d.themeCard.title = QStringLiteral("3月4日打卡");
  d.themeCard.dayKey = QStringLiteral("2026-03-04");
  d.themeCard.dailyPracticeId = QStringLiteral("daily-0");
  d.themeCard.viewExamId = QString::fromUtf8(viewExamId);
  d.themeCard.actionType = QString::fromUtf8(actionType);
  d.themeCard.allowOpen = allowOpen;
  return d;
}

TEST(DailyPracticeTextsTest, TheCardsActionAndWhereItLeads) {
  using Kind = ThemeAction::Kind;
  const QVariantMap start{{"subjectId", "s1"},
                          {"dailyPracticeId", "daily-1"},
                          {"dayKey", "2026-03-05"},
                          {"objectName", "今日打卡"},
                          {"questionIds", QStringList{"q1", "q2"}}};
  // Resuming passes the exam of the current attempt in place of the question ids, and the rest is
  // the same as for a start.
  const QVariantMap resume{{"subjectId", "s1"},
                           {"dailyPracticeId", "daily-1"},
                           {"dayKey", "2026-03-05"},
                           {"objectName", "今日打卡"},
                           {"examId", "e-live"}};
  // Viewing takes its values from the card, which may stand for another day than today's set.
  const QVariantMap view{{"subjectId", "s1"},
                         {"dailyPracticeId", "daily-0"},
                         {"dayKey", "2026-03-04"},
                         {"objectName", "3月4日打卡"},
                         {"examId", "e-view"}};
  struct Case {
    const char* what;
    DailyPracticeDashboard dashboard;
    Kind kind;
    QVariantMap extra;
    bool refused = false;
  };
  // Starting and resuming share the kind Open and differ in their extra values. A blank exam id
  // keeps the kind View but brings a refusal and no values. When allowOpen is false the kind is
  // None, whatever the action type in these cases.
  const Case cases[] = {
      {"start", actionDashboard("start", true), Kind::Open, start},
      {"resume", actionDashboard("resume", true, true), Kind::Open, resume},
      {"an empty action type opens today", actionDashboard("", true), Kind::Open, start},
      {"view", actionDashboard("view", true), Kind::View, view},
      {"view without an attempt", actionDashboard("view", true, false, " "), Kind::View, {}, true},
      {"redo asks first", actionDashboard("redo", true), Kind::Redo, {}},
      {"not open", actionDashboard("start", false), Kind::None, {}},
      {"view not open", actionDashboard("view", false), Kind::None, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ThemeAction action = themeAction(c.dashboard);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.extra, c.extra);
    // Looks at whether there is a refusal and not at its words, so the text can change without
    // touching this test.
    EXPECT_EQ(!action.refusal.isEmpty(), c.refused);
  }
}

}  // namespace
}  // namespace pellbrook
