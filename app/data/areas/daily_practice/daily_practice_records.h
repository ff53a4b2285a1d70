#pragma once

// The daily check-in's records as the server sends them. Each reads its map
// strictly with fromMap (a value of the wrong kind throws JsonFieldError; a
// missing key or a null takes the default) and writes it back with toMap in
// the shape fromMap reads.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/json/json.h"
#include "data/areas/daily_practice/daily_practice_completion.h"

namespace pellbrook {

struct DailyPracticeSection {
  QString key;
  QString title;
  int questionType = -1;
  int count = 0;
  QStringList questionIds;

  static DailyPracticeSection fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeSection&) const = default;
};

// Today's set of the subject.
struct DailyPracticeToday {
  QString dailyPracticeId;
  QString subjectId;
  QString subjectName;
  QString dayKey;
  QString displayTitle = QStringLiteral("每日打卡");
  QString level;
  int resetCount = 0;
  int attemptCount = 0;
  bool isCompleted = false;
  bool canReset = true;
  bool canResume = false;
  QString currentAttemptExamId;
  QStringList questionIds;
  QList<DailyPracticeSection> sections;

  static DailyPracticeToday fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeToday&) const = default;
};

// The summary of the day's finished attempt.
struct DailyPracticeThemeCardResult {
  QString examId;
  int durationSeconds = 0;
  int questionCount = 0;
  double objectiveAccuracy = 0;
  int objectiveRightCount = 0;
  int objectiveAnsweredCount = 0;
  int objectiveTotalCount = 0;
  int subjectiveCompletedCount = 0;
  int subjectiveTotalCount = 0;

  static DailyPracticeThemeCardResult fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeThemeCardResult&) const = default;
};

struct DailyPracticeEmptyState {
  QString title;
  QString message;

  static DailyPracticeEmptyState fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeEmptyState&) const = default;
};

// The card of the selected day; `status` and `actionType` are the server's words.
struct DailyPracticeThemeCard {
  QString subjectId;
  QString title;
  QString subtitle;
  QString coverImageUrl;
  QString dayKey;
  QString status;
  bool isToday = false;
  bool hasPlan = false;
  bool completed = false;
  bool allowOpen = false;
  bool canReset = false;
  bool canResume = false;
  QString actionType;
  QString dailyPracticeId;
  QString currentAttemptExamId;
  QString viewExamId;
  QStringList questionIds;
  QList<DailyPracticeSection> sections;
  QString buttonText;
  QString streakText;
  QString validTimeText;
  QString deadlineText;
  // Read only from a map; any other value is none.
  std::optional<DailyPracticeEmptyState> emptyState;
  std::optional<DailyPracticeThemeCardResult> resultSummary;

  static DailyPracticeThemeCard fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeThemeCard&) const = default;
};

struct DailyPracticeMonthDay {
  QString dayKey;
  bool inCurrentMonth = true;
  bool hasPlan = false;
  bool completed = false;
  bool isToday = false;
  bool isFuture = false;

  static DailyPracticeMonthDay fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeMonthDay&) const = default;
};

struct DailyPracticeMonthCalendar {
  QString monthKey;
  QString selectedDayKey;
  QList<DailyPracticeMonthDay> days;

  static DailyPracticeMonthCalendar fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeMonthCalendar&) const = default;
};

struct DailyPracticeCalendarItem {
  QString dayKey;
  bool completed = false;

  static DailyPracticeCalendarItem fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeCalendarItem&) const = default;
};

struct DailyPracticeHeroStats {
  int participantCount = 0;
  int todayCheckinCount = 0;

  static DailyPracticeHeroStats fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeHeroStats&) const = default;
};

struct DailyPracticeWorkspaceMoreItem {
  QString key;
  QString title;
  QString value;
  QString subtitle;

  static DailyPracticeWorkspaceMoreItem fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeWorkspaceMoreItem&) const = default;
};

struct DailyPracticeWorkspaceActions {
  int wrongAnswersCount = 0;
  int favoritesCount = 0;
  QList<DailyPracticeWorkspaceMoreItem> moreItems;

  static DailyPracticeWorkspaceActions fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeWorkspaceActions&) const = default;
};

struct DailyPracticeFeedTab {
  QString key;
  QString title;

  static DailyPracticeFeedTab fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeFeedTab&) const = default;
};

// Another learner's finished daily set. Each field is read under its
// camelCase key, or under the PascalCase one when that is missing or null;
// the kind is checked on whichever is taken.
struct DailyPracticeFeedItem {
  QString feedItemId;
  QString userId;
  QString nickName;
  QString avatarUrl;
  QString relativeTimeText;
  int streakCount = 0;
  int durationSeconds = 0;
  int questionCount = 0;
  double objectiveAccuracy = 0;
  QString dayKey;
  bool liked = false;
  int likeCount = 0;

  static DailyPracticeFeedItem fromMap(const Json& map);
  Json toMap() const;
  DailyPracticeFeedItem copyWith(bool liked, std::optional<int> likeCount = std::nullopt) const;
  bool operator==(const DailyPracticeFeedItem&) const = default;
};

// The first feed page shown with the dashboard.
struct DailyPracticeFeedPreview {
  QString activeTab = QStringLiteral("all");
  bool hasMore = false;
  QList<DailyPracticeFeedTab> tabs;
  QList<DailyPracticeFeedItem> items;

  static DailyPracticeFeedPreview fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const DailyPracticeFeedPreview&) const = default;
};

// One page of the feed.
struct DailyPracticeFeed {
  QString tab = QStringLiteral("all");
  QString dayKey;
  bool hasMore = false;
  QList<DailyPracticeFeedItem> items;

  static DailyPracticeFeed fromMap(const Json& map);
  bool operator==(const DailyPracticeFeed&) const = default;
};

// `userId` and `avatarUrl` are checked (text or absent), not kept.
struct DailyPracticeLeaderboardEntry {
  int rank = 0;
  QString nickName;
  int completedDays = 0;
  double objectiveAccuracy = 0;

  static DailyPracticeLeaderboardEntry fromMap(const Json& map);
  bool operator==(const DailyPracticeLeaderboardEntry&) const = default;
};

// `range` is checked (text or absent), not kept.
struct DailyPracticeLeaderboard {
  QList<DailyPracticeLeaderboardEntry> items;
  std::optional<DailyPracticeLeaderboardEntry> currentUser;

  static DailyPracticeLeaderboard fromMap(const Json& map);
  bool operator==(const DailyPracticeLeaderboard&) const = default;
};

// Everything the daily workspace shows of one subject and day. `today` is
// required: a map without it fails.
struct DailyPracticeDashboard {
  DailyPracticeToday today;
  int streak = 0;
  int completedDays = 0;
  QList<DailyPracticeCalendarItem> recent7Days;
  QList<DailyPracticeCalendarItem> recent30Days;
  QList<DailyPracticeBadge> badges;
  DailyPracticeHeroStats heroStats;
  DailyPracticeMonthCalendar calendar;
  DailyPracticeThemeCard themeCard;
  DailyPracticeWorkspaceActions workspaceActions;
  DailyPracticeFeedPreview feedPreview;

  static DailyPracticeDashboard fromMap(const Json& map);
  // The map fromMap reads back into an equal dashboard.
  Json toMap() const;
  bool operator==(const DailyPracticeDashboard&) const = default;
};

// A feed item's meta line: the trimmed meta text and, from a streak of 1 on,
// "连续打卡 N 天" behind " · " (alone when the meta is blank).
QString formatDailyPracticeFeedMeta(const QString& meta, int streak);

}  // namespace pellbrook
