/*
 * Holds the fixed table of tabs and the rules for which of them show and in what order. The index
 * lookup is computed from the same list that orders the tabs, so the two cannot disagree for equal
 * flags.
 */
#include "ui/widgets/main_shell/main_shell_tabs.h"

#include "core/study_journey/journey_courses.h"
#include "ui/navigation/route_pages.h"

namespace pellbrook {

const QVector<MainShellTab>& mainShellTabs() {
  // Callers index this table by branch number, so each row's position must equal its branch. The
  // last name is for analytics and may differ from the label, as in row 0.
  static const QVector<MainShellTab> tabs{
      {0, QStringLiteral("资料"), QStringLiteral("file_copy"), QStringLiteral("资料下载")},
      {1, QStringLiteral("练题"), QStringLiteral("home"), QStringLiteral("练题")},
      {2, QStringLiteral("视频"), QStringLiteral("video_library"), QStringLiteral("视频")},
      {3, QStringLiteral("需求墙"), QStringLiteral("lightbulb"), QStringLiteral("需求墙")},
      {4, QStringLiteral("互助"), QStringLiteral("folder"), QStringLiteral("互助")},
      {5, QStringLiteral("我"), QStringLiteral("person"), QStringLiteral("我")},
      {6, QStringLiteral("一文学完"), QStringLiteral("menu_book"), QStringLiteral("一文学完")},
  };
  return tabs;
}

bool shouldShowSubjectCourseTab(const QString& subjectId, const QString& subjectName) {
  return journeyCourseForSubject(subjectId, subjectName) != nullptr;
}

bool shouldShowVideoTab(bool showsVideoAndReviewRewards, const QString& subjectName) {
  return showsVideoAndReviewRewards && nav::videoCoursesExistFor(subjectName);
}

QVector<int> visibleMainShellBranches(bool showVideo, bool showGuide) {
  // With both flags on the order is 1, 6, 2, 0, 3, 4, 5; with both off it is 1, 0, 3, 4, 5.
  QVector<int> branches{1};
  if (showGuide) branches << 6;
  if (showVideo) branches << 2;
  branches << 0 << 3 << 4 << 5;
  return branches;
}

int visibleMainShellIndex(int branch, bool showGuide, bool showVideo) {
  // With only the guide on, branch 3 is at position 3 of 1, 6, 0, 3, 4, 5; hidden branch 2 gives
  // -1, hence 0, the practice tab.
  const qsizetype i = visibleMainShellBranches(showVideo, showGuide).indexOf(branch);
  return i < 0 ? 0 : static_cast<int>(i);
}

}  // namespace pellbrook
