/*
 * Pure functions that turn daily practice records into display text, calendar ranges, feed tokens
 * and the theme card's action. They hold no state and report bad input through fallback values,
 * such as a placeholder badge or an empty string. The day functions share one strict date parser.
 * themeAction decides what the card's button leads to and relies on openExtra for the route
 * arguments of today's set.
 */
#include "ui/pages/daily_practice/daily_practice_texts.h"

#include <QDate>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pellbrook::daily {
namespace {

// Surrounding blanks are tolerated, but any other deviation from the pattern gives an invalid
// QDate, which callers must test before reading its parts.
QDate dateOf(const QString& dayKey) { return QDate::fromString(dayKey.trimmed(), QStringLiteral("yyyy-MM-dd")); }

// Pads to at least two digits and never cuts: 7 gives "07", 123 stays "123".
QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString headerBadge(const QString& dayKey) {
  const QDate date = dateOf(dayKey);
  if (!date.isValid()) return QStringLiteral("[--.--]");
  return QLatin1Char('[') + twoDigits(date.month()) + QLatin1Char('.') + twoDigits(date.day()) + QLatin1Char(']');
}

QString streakFigure(const QString& streakText) {
  QString figure = streakText;
  const QString phrase = QStringLiteral("已坚持打卡");
  const qsizetype at = figure.indexOf(phrase);
  // Removes the first occurrence only; text without the phrase comes back unchanged, and blanks
  // around the phrase stay.
  if (at >= 0) figure.remove(at, phrase.size());
  return figure;
}

QString dayNumber(const QString& dayKey) {
  const QDate date = dateOf(dayKey);
  return date.isValid() ? QString::number(date.day()) : QString();
}

QString weekdayLabel(int index) {
  static const QString labels[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                   QStringLiteral("日")};
  // In C++ the remainder of a negative number is negative, so 7 is added before the second modulo:
  // -1 becomes 6 (日), and 8 becomes 1 (二).
  return labels[((index % 7) + 7) % 7];
}

std::pair<int, int> collapsedRange(const QList<DailyPracticeMonthDay>& days, const QString& selectedDayKey) {
  const int count = static_cast<int>(days.size());
  if (count < 8) return {0, count};
  // Stays 0 when the selected day is not in the list, which leads to the first row.
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    if (days[i].dayKey == selectedDayKey) {
      selected = i;
      break;
    }
  }
  // Rounds down to the start of the row of seven. With 30 days and index 17 selected, first is 14
  // and the range is {14, 21}; index 29 gives {28, 30}, cut off at the list's end.
  const int first = selected - selected % 7;
  return {first, std::min(first + 7, count)};
}

QString percent(double fraction) {
  // Rounding comes before the cast, which alone would truncate. The value is not clamped, so 1.2
  // gives "120%".
  return QString::number(static_cast<qint64>(std::round(fraction * 100.0))) + QLatin1Char('%');
}

QString logDuration(int seconds) {
  // Also catches negative durations, so the divisions below see positive numbers only.
  if (seconds < 1) return QStringLiteral("0分00秒");
  if (seconds < 3600) return QString::number(seconds / 60) + QStringLiteral("分") + twoDigits(seconds % 60) + QStringLiteral("秒");
  // From an hour on the leftover seconds are dropped: 3725 gives "1小时02分".
  return QString::number(seconds / 3600) + QStringLiteral("小时") + twoDigits((seconds % 3600) / 60) + QStringLiteral("分");
}

QString avatarInitial(const QString& nickName) {
  const QString name = nickName.trimmed();
  if (name.isEmpty()) return QStringLiteral("?");
  // Splitting by grapheme keeps surrogate pairs and combining marks together, where left(1) could
  // cut an emoji in half.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = graphemes.toNextBoundary();
  return end > 0 ? name.left(end) : name.left(1);
}

QList<DailyPracticeFeedTab> feedTabs(const DailyPracticeFeedPreview& preview) {
  if (!preview.tabs.isEmpty()) return preview.tabs;
  // This fallback means the result is never empty, which feedTabKey needs for its call to first().
  return {DailyPracticeFeedTab{QStringLiteral("all"), QStringLiteral("全部")},
          DailyPracticeFeedTab{QStringLiteral("mine"), QStringLiteral("我的")}};
}

QString feedTabKey(const DailyPracticeFeedPreview& preview) {
  const QList<DailyPracticeFeedTab> tabs = feedTabs(preview);
  const auto has = [&tabs](const QString& key) {
    return std::any_of(tabs.begin(), tabs.end(), [&key](const DailyPracticeFeedTab& t) { return t.key == key; });
  };
  // Checked before activeTab, so a preview with both tabs and "mine" active still yields "all".
  if (has(QStringLiteral("all"))) return QStringLiteral("all");
  if (!preview.activeTab.isEmpty() && has(preview.activeTab)) return preview.activeTab;
  return tabs.first().key;
}

QString feedContextToken(const DailyPracticeDashboard& dashboard) {
  return dashboard.themeCard.subjectId + QLatin1Char('#') + dashboard.calendar.selectedDayKey;
}

QString feedSyncToken(const DailyPracticeDashboard& dashboard) {
  const DailyPracticeFeedPreview& preview = dashboard.feedPreview;
  QStringList items;
  for (const DailyPracticeFeedItem& item : preview.items) {
    // Each entry contributes its id, like state and like count, e.g. "f1:true:3", so a changed
    // like alone alters the token, as does a new order of entries.
    items << item.feedItemId + QLatin1Char(':') + (item.liked ? QStringLiteral("true") : QStringLiteral("false")) +
                 QLatin1Char(':') + QString::number(item.likeCount);
  }
  return QStringList{dashboard.themeCard.subjectId, dashboard.calendar.selectedDayKey, preview.activeTab,
                     preview.hasMore ? QStringLiteral("1") : QStringLiteral("0"), items.join(QLatin1Char('|'))}
      .join(QLatin1Char('#'));
}

QVariantMap openExtra(const DailyPracticeToday& today) {
  QVariantMap extra{{QStringLiteral("subjectId"), today.subjectId},
                    {QStringLiteral("dailyPracticeId"), today.dailyPracticeId},
                    {QStringLiteral("dayKey"), today.dayKey},
                    {QStringLiteral("objectName"), today.displayTitle}};
  // A set begun before resumes its attempt; a fresh one starts over its questions.
  if (today.canResume) {
    // Exactly one of examId and questionIds is put in the extra.
    extra.insert(QStringLiteral("examId"), today.currentAttemptExamId);
  } else {
    extra.insert(QStringLiteral("questionIds"), today.questionIds);
  }
  return extra;
}

ThemeAction themeAction(const DailyPracticeDashboard& dashboard) {
  const DailyPracticeThemeCard& card = dashboard.themeCard;
  ThemeAction action;
  // Tested first, so a card that may not be opened gives None whatever its action type.
  if (!card.allowOpen) return action;
  if (card.actionType == QLatin1String("view")) {
    action.kind = ThemeAction::Kind::View;
    // Without its attempt the route would open a set over no questions.
    if (card.viewExamId.trimmed().isEmpty()) {
      // The kind stays View and the extra stays empty, so a caller has to check refusal before
      // using the extra.
      action.refusal = QStringLiteral("这一天没有可查看的作答记录");
      return action;
    }
    // A view takes its ids from the card, whereas opening takes them from dashboard.today.
    action.extra = {{QStringLiteral("subjectId"), card.subjectId},
                    {QStringLiteral("examId"), card.viewExamId},
                    {QStringLiteral("dailyPracticeId"), card.dailyPracticeId},
                    {QStringLiteral("dayKey"), card.dayKey},
                    {QStringLiteral("objectName"), card.title}};
    return action;
  }
  if (card.actionType == QLatin1String("redo")) {
    // Returned without an extra, since the set to open is known only after the reset.
    action.kind = ThemeAction::Kind::Redo;
    return action;
  }
  // Any other action type, including an unknown or empty one, ends up here.
  action.kind = ThemeAction::Kind::Open;
  action.extra = openExtra(dashboard.today);
  return action;
}

}  // namespace pellbrook::daily
