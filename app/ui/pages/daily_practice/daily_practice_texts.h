#pragma once
// How the daily check-in pages word and arrange what the dashboard holds.
// Pure functions, so that every rule is tried in a table.

#include <QList>
#include <QString>
#include <QVariantMap>

#include <utility>

#include "data/areas/daily_practice/daily_practice_records.h"

namespace pellbrook::daily {

// "[MM.DD]" of a day key, "[--.--]" when it is no date.
QString headerBadge(const QString& dayKey);
// The streak figure of the header: the text less its first "已坚持打卡".
QString streakFigure(const QString& streakText);
// The day of the month of a day key, "" when it is no date.
QString dayNumber(const QString& dayKey);
// The column label of the day at `index` of the month's list (it starts on a Monday).
QString weekdayLabel(int index);
// The days [first, end) the collapsed calendar shows: all of a list of fewer
// than 8, else the week row holding the selected day, else the first row.
std::pair<int, int> collapsedRange(const QList<DailyPracticeMonthDay>& days, const QString& selectedDayKey);
// A fraction as a whole percentage, halves away from zero: 0.125 → "13%".
QString percent(double fraction);
// "0分00秒", "2分05秒", "1小时02分".
QString logDuration(int seconds);
// The first user-perceived character of the trimmed name, else "?".
QString avatarInitial(const QString& nickName);

// The preview's tabs, or 全部 / 我的 when it has none.
QList<DailyPracticeFeedTab> feedTabs(const DailyPracticeFeedPreview& preview);
// "all" when among the tabs, else the preview's active tab when among them, else the first tab.
QString feedTabKey(const DailyPracticeFeedPreview& preview);
// Which subject and day the feed shows.
QString feedContextToken(const DailyPracticeDashboard& dashboard);
// Changes whenever the preview shown would change.
QString feedSyncToken(const DailyPracticeDashboard& dashboard);

// What the theme card's button does.
struct ThemeAction {
  enum class Kind { None, Open, View, Redo };
  Kind kind = Kind::None;
  // The extra of /daily_practice/do (for Redo: built again from the reset's set).
  QVariantMap extra;
  // Why nothing can open (View without an attempt); empty otherwise.
  QString refusal;
};
// The extra that opens (or resumes) a day's set.
QVariantMap openExtra(const DailyPracticeToday& today);
// The card's action: None unless it allows opening; "view" looks at the
// card's attempt, "redo" asks first, anything else opens today's set.
ThemeAction themeAction(const DailyPracticeDashboard& dashboard);

}  // namespace pellbrook::daily
