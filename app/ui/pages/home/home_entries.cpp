/*
 * Decides which entry cards the home tab shows for a subject, and derives the small values beside
 * them: web addresses, a progress scope, the badge text and the bar's fill. Each function works
 * from its arguments and constants and keeps no state. HomePageModel therefore builds the sections
 * once to draw them and again at a click, and finds the tapped card by its key. A card with an
 * empty location is resolved there, so its key must match a branch in HomePageModel::activate.
 */
#include "ui/pages/home/home_entries.h"

#include <QUrl>

#include "core/config/build_settings.h"

namespace pellbrook {

namespace {

// Percent-encoded text is pure ASCII, so the Latin-1 conversion loses nothing.
QString encoded(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// With `reported` false the analytics key stays empty, which makes the click go untracked; the
// card's own key is still needed to find it.
HomeEntryCard card(const char* key, const char* title, const char* icon, QString location, bool reported = true) {
  return HomeEntryCard{QString::fromUtf8(key), QString::fromUtf8(title), QString::fromUtf8(icon),
                       reported ? QString::fromUtf8(key) : QString(), std::move(location)};
}

}  // namespace

std::vector<HomeEntrySection> homeEntrySections(const std::optional<Subject>& subject) {
  HomeEntrySection practice{QStringLiteral("智能练题"), {}};
  practice.cards.push_back(card("mock_exam", "模拟考试", "assignment", QStringLiteral("/question_bank/mock_exam")));
  practice.cards.push_back(card("daily_practice", "每日打卡", "event_available", QStringLiteral("/daily_practice")));
  // The subject id is part of this card's location, so without a subject the card is left out,
  // while the chapter card stays and answers the tap with a request to choose one.
  if (subject) {
    practice.cards.push_back(
        card("must_study_100", "必背100题", "star", QStringLiteral("/must-study?subjectId=") + encoded(subject->id)));
  }
  practice.cards.push_back(card("ai_practice", "AI练题", "psychology", QStringLiteral("/ai_practice_filter")));
  practice.cards.push_back(card("past_papers", "历年真题", "history_edu", QStringLiteral("/question_bank/past_papers")));
  practice.cards.push_back(card("knowledge_practice", "考点练题", "lightbulb", QStringLiteral("/knowledge_point_practice")));
  // Without a subject the chapter card asks for one.
  practice.cards.push_back(card("chapter_practice", "章节练题", "menu_book",
                                subject ? QStringLiteral("/question_bank/subject/") + encoded(subject->id) : QString()));
  // No location here: the address carries the user's id and the time of the click, neither of
  // which is known while the cards are built.
  practice.cards.push_back(card("mock_exam_web", "模拟机考", "computer", QString()));

  HomeEntrySection review{QStringLiteral("错题复习"),
                          {card("wrong_questions", "我的错题", "error_outline", QStringLiteral("/profile/wrong_answers")),
                           card("favorites", "我的收藏", "favorite", QStringLiteral("/profile/favorites")),
                           card("notes", "我的笔记", "note", QStringLiteral("/profile/notes")),
                           card("drafts", "我的草稿纸", "edit", QStringLiteral("/profile/drafts"))}};

  HomeEntrySection resources{QStringLiteral("学习资源"), {}};
  // The course card reports no click: its page reports its own.
  if (subject && subject->id == kStudyJourneySubjectId) {
    resources.cards.push_back(card("study_journey", "软设案例实战", "map", QStringLiteral("/study-journey"), false));
  }
  // This compares the whole name, not an id, so a subject whose name differs by a single space
  // does not get the card.
  if (subject && subject->name == kAnimatedLearningSubjectName) {
    resources.cards.push_back(card("animated_learning", "动画学习", "movie", QString()));
  }
  resources.cards.push_back(card("cheats", "秘籍", "auto_stories", QStringLiteral("/cheats")));
  resources.cards.push_back(card("practice_history", "练题记录", "history", QStringLiteral("/practice_history")));
  return {practice, review, resources};
}

// The parameters follow the '#', so they belong to the fragment, which a browser does not send
// with the page request. Encoding keeps each id one value: "7&t=1" becomes "7%26t%3D1" and cannot
// add a second "t".
QString legacyMockExamAddress(const QString& subjectId, const QString& userId, qint64 nowMs) {
  return QStringLiteral("https://") + QString::fromUtf8(build::kMockExamHost) +
         QStringLiteral("/index.html#/login?subjectId=") + encoded(subjectId) + QStringLiteral("&userId=") +
         encoded(userId) + QStringLiteral("&t=") + QString::number(nowMs);
}

QString animatedLearningAddress() {
  return QString::fromUtf8(build::kFileServerOrigin) + QStringLiteral("/web-unified/learning/index.html");
}

// Without a user and with an id of blanks alone the result is the same "anonymous"; " 42 " gives
// "42".
QString animatedLearningScope(const std::optional<QString>& userId) {
  const QString id = userId ? userId->trimmed() : QString();
  return id.isEmpty() ? QStringLiteral("anonymous") : id;
}

QString unreadBadgeText(int count) {
  if (count <= 0) return {};
  return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

// The order of the tests matters: a total below 1 leaves first, so 0 of 0 is empty rather than
// full and nothing is divided by zero. 12 of 10 gives 1.0, -1 of 10 gives 0.0 and 3 of 4 gives
// 0.75.
double progressFraction(int done, int total) {
  if (total < 1) return 0.0;
  if (done >= total) return 1.0;
  return done <= 0 ? 0.0 : double(done) / double(total);
}

}  // namespace pellbrook
