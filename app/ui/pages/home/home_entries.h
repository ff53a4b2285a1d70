#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

// One entry card of the home tab: what it is called, its icon, the key its
// click is reported under (empty: no report), and the location it opens
// (empty: the page model decides at the click, see HomePageModel::activate).
struct HomeEntryCard {
  QString key;
  QString title;
  QString icon;
  QString analyticsKey;
  QString location;
};

struct HomeEntrySection {
  QString title;
  std::vector<HomeEntryCard> cards;
};

// The study-journey course's subject and the subject with animated lessons.
inline const QString kStudyJourneySubjectId = QStringLiteral("b2ed38d519d9404db3f88ab8e58f1fa4");
inline const QString kAnimatedLearningSubjectName = QStringLiteral("中级 系统集成项目管理工程师");

// The three sections of entry cards, in order, with the cards `subject` shows
// and where they lead for it.
std::vector<HomeEntrySection> homeEntrySections(const std::optional<Subject>& subject);

// The hosted mock-exam web app's sign-in address for a user and a subject at
// `nowMs`; the ids are percent-encoded so that none can change the address.
QString legacyMockExamAddress(const QString& subjectId, const QString& userId, qint64 nowMs);
// The animated-learning page on the file server.
QString animatedLearningAddress();
// Whose animated-learning progress it is: the user's id without surrounding
// blanks, "anonymous" without one.
QString animatedLearningScope(const std::optional<QString>& userId);
// The messages badge: none at 0 or below, the count up to 99, then "99+".
QString unreadBadgeText(int count);
// The progress bar's fill: done ÷ total, empty without questions, full at or above.
double progressFraction(int done, int total);

}  // namespace pellbrook
