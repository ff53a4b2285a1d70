#pragma once

#include <QString>
#include <QVector>

namespace pellbrook {

// One tab of the main shell: its branch, label, Material icon and the name
// analytics knows it by.
struct MainShellTab {
  int branch;
  QString label;
  QString icon;
  QString analyticsName;
};

// The seven branches by index.
const QVector<MainShellTab>& mainShellTabs();

// The subject course tab: only when the subject has a study-journey course.
bool shouldShowSubjectCourseTab(const QString& subjectId, const QString& subjectName);
// The video tab: only with the server's switch on and video courses for the subject.
bool shouldShowVideoTab(bool showsVideoAndReviewRewards, const QString& subjectName);

// Branch indexes in tab order: 1, (6), (2), 0, 3, 4, 5.
QVector<int> visibleMainShellBranches(bool showVideo, bool showGuide);
// The position of `branch` among the visible tabs; 0 when it is hidden.
int visibleMainShellIndex(int branch, bool showGuide, bool showVideo);

}  // namespace pellbrook
