/*
 * Checks the built-in catalogue of video courses: its contents, the lookups by subject and by ID,
 * and the rule that decides whether a lesson or preview can be played. The navigation and tab
 * helpers are tested here as well, because they must give the same answers as the catalogue they
 * depend on.
 */
#include "data/areas/videos/video_course_catalog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ui/navigation/route_pages.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

using namespace pellbrook;

namespace {

// Keeps the order of the courses, so comparing the result checks order as well as membership.
QStringList videoCatalogueIds(const std::vector<VideoCourse>& courses) {
  QStringList ids;
  for (const auto& c : courses) ids << c.id;
  return ids;
}

TEST(VideoCourseCatalog, HoldsTheThreeCoursesWithTheirOutline) {
  const auto& courses = VideoCourseCatalog::courses();
  ASSERT_EQ(videoCatalogueIds(courses), (QStringList{"hollin-recorded", "talven-live", "morrow-monitor"}));
  const VideoCourse& recorded = courses[0];
  EXPECT_EQ(recorded.title, "系统集成项目管理工程师录播课");
  EXPECT_EQ(recorded.period, "2024年11月课程");
  // An ASSERT, because the next lines index the sections and must not run if one is missing.
  ASSERT_EQ(recorded.sections.size(), 3u);
  EXPECT_EQ(recorded.sections[0].lessons.size(), 1u);
  EXPECT_EQ(recorded.sections[1].lessons.size(), 26u);
  EXPECT_EQ(recorded.sections[2].lessons.size(), 16u);
  // The sections add up: 1 + 26 + 16 = 43.
  EXPECT_EQ(recorded.lessonCount(), 43);
  EXPECT_EQ(recorded.lessons().size(), 43u);
  EXPECT_EQ(recorded.lessons().front().title, "考试介绍与备考计划");
  EXPECT_EQ(recorded.lessons().back().title, "16真题2023年上半年案例分析讲解");
  EXPECT_EQ(courses[1].period, "2024年11月课程");
  EXPECT_EQ(courses[2].period, "2025年5月课程");

  // Five lessons have no video; every other lesson and preview has its own id of 18 or 19 digits.
  const QRegularExpression fileId(QStringLiteral("^\\d{18,19}$"));
  QStringList withoutVideo;
  QStringList ids;
  for (const VideoCourse& course : courses) {
    EXPECT_TRUE(fileId.match(course.previewFileId).hasMatch()) << course.id.toStdString();
    EXPECT_FALSE(course.contactWeChat.isEmpty());
    EXPECT_FALSE(course.teacher.isEmpty());
    for (const VideoLesson& lesson : course.lessons()) {
      // A lesson without a video is noted by title and skips the ID pattern, which its fileId need
      // not match.
      if (!lesson.hasVideo()) {
        withoutVideo << lesson.title;
        continue;
      }
      EXPECT_TRUE(fileId.match(lesson.fileId).hasMatch()) << lesson.title.toStdString();
      // Only the first course is collected, since the other two reuse their preview's ID for their
      // lesson.
      if (course.id == "hollin-recorded") ids << lesson.fileId;
    }
  }
  EXPECT_EQ(withoutVideo, (QStringList{"08第8章:信息安全工程", "23第15章:组织保障", "24第16章:监理基础知识",
                                       "25第17章:法律法规与标准规范", "26第18章:职业道德规范"}));
  // 43 lessons less the 5 without a video leave 38; an ID used twice would bring the number below
  // that.
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), 38);
  // The one lesson of each of the other two plays the course's preview.
  for (int i : {1, 2}) {
    ASSERT_EQ(courses[i].lessonCount(), 1);
    EXPECT_EQ(courses[i].sections[0].title, "课程内容");
    EXPECT_EQ(courses[i].lessons()[0].title, "课程介绍与试听");
    EXPECT_EQ(courses[i].lessons()[0].fileId, courses[i].previewFileId);
  }
}

TEST(VideoCourseCatalog, ALessonHasAVideoOnlyWithARealFileId) {
  const struct {
    const char* fileId;
    // Blank text and the placeholder xxx count as no video, also with spaces around them. The
    // comparison is case-sensitive, so XXX passes, and nothing here demands digits.
    bool hasVideo;
  } cases[] = {{"5285890810000000001", true}, {"", false}, {" ", false},
               {"xxx", false},                {" xxx ", false}, {"XXX", true}};
  for (const auto& c : cases) {
    EXPECT_EQ((VideoLesson{"l", QString::fromUtf8(c.fileId)}.hasVideo()), c.hasVideo) << '"' << c.fileId << '"';
  }
}

TEST(VideoCourseCatalog, SubjectsFindTheirCoursesByNameAndIdsMatchExactly) {
  const struct {
    // The subject may carry more than the course's subject name, such as a level in front or a
    // year behind, and still match. An empty subject finds nothing rather than everything.
    const char* subject;
    QStringList ids;
  } cases[] = {
      {"中级 系统集成项目管理工程师", {"hollin-recorded", "talven-live"}},
      {"信息系统监理师", {"morrow-monitor"}},
      {"中级 信息系统监理师（2025）", {"morrow-monitor"}},
      {"中级 软件设计师", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(videoCatalogueIds(VideoCourseCatalog::forSubject(QString::fromUtf8(c.subject))), c.ids) << c.subject;
    // The navigation helper must say yes exactly when the lookup returns at least one course.
    EXPECT_EQ(nav::videoCoursesExistFor(QString::fromUtf8(c.subject)), !c.ids.isEmpty()) << c.subject;
  }
  ASSERT_TRUE(VideoCourseCatalog::byId("talven-live"));
  EXPECT_EQ(VideoCourseCatalog::byId("talven-live")->title, "系统集成项目管理工程师直播班");
  // IDs are neither trimmed nor case-folded: a leading space or capitals make them unknown.
  for (const char* id : {"HOLLIN-RECORDED", " hollin-recorded", "", "player"}) {
    EXPECT_FALSE(VideoCourseCatalog::byId(QString::fromUtf8(id))) << id;
    EXPECT_FALSE(nav::videoCourseExists(QString::fromUtf8(id))) << id;
  }
  EXPECT_TRUE(nav::videoCourseExists("morrow-monitor"));
}

TEST(VideoCourseCatalog, TheVideoTabNeedsTheSwitchAndACourse) {
  // Both conditions are needed: the second line takes away the switch, the third the course.
  EXPECT_TRUE(shouldShowVideoTab(true, "中级 系统集成项目管理工程师"));
  EXPECT_FALSE(shouldShowVideoTab(false, "中级 系统集成项目管理工程师"));
  EXPECT_FALSE(shouldShowVideoTab(true, "中级 软件设计师"));
}

TEST(VideoCourseCatalog, APreviewPlaysOnlyARealFileId) {
  // A copy, so changing its preview below leaves the catalogue untouched for other tests.
  VideoCourse course = *VideoCourseCatalog::byId("talven-live");
  EXPECT_EQ(course.previewVideo(), course.previewFileId);
  course.previewFileId = QStringLiteral(" 123456789012345678 ");
  // The surrounding spaces are removed from the returned ID, not merely ignored when judging it.
  EXPECT_EQ(course.previewVideo(), QStringLiteral("123456789012345678"));
  for (const char* none : {"", "  ", "xxx"}) {
    course.previewFileId = QString::fromUtf8(none);
    EXPECT_FALSE(course.previewVideo()) << none;
  }
}

}  // namespace
