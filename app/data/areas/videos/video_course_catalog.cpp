/*
 * Holds the built-in video courses and answers questions about them. makeCatalogue() assembles the
 * list once, on the first call of courses(), and byId() and forSubject() search that one list and
 * return copies. Whether something can be played is decided in one place, playableFileId(), which
 * both the lessons and the course previews use. The recorded course gets its lesson ids from a
 * running number, so the order of its sections and lessons is part of the data.
 */
#include "data/areas/videos/video_course_catalog.h"

#include <algorithm>

namespace pellbrook {
namespace {

// What the catalogue ships with but is not published with the course outline:
// the cloud-VOD file ids, the teachers, their WeChat contacts and the monitor
// course's title. PLACEHOLDERS until the course owners hand over the real
// values; every other text of the catalogue is final.
struct CatalogueData {
  const char* hollinTeacher = "林嘉禾";
  const char* hollinContact = "pellbrook-hollin";
  const char* hollinPreview = "5285890810000000001";
  const char* talvenTeacher = "谭文";
  const char* talvenContact = "pellbrook-talven";
  const char* talvenPreview = "5285890810000000101";
  const char* morrowTitle = "信息系统监理师精讲班";
  const char* morrowTeacher = "莫然";
  const char* morrowContact = "pellbrook-morrow";
  const char* morrowPreview = "5285890810000000201";
  // Lesson n of the recorded course (1-based, in catalogue order) plays this id.
  static QString hollinLessonFile(int n) { return QStringLiteral("52858908100000%1").arg(10000 + n); }
};

// Lessons of the recorded course that have no video yet.
const QStringList kLessonsWithoutVideo{
    QStringLiteral("08第8章:信息安全工程"),       QStringLiteral("23第15章:组织保障"),
    QStringLiteral("24第16章:监理基础知识"),       QStringLiteral("25第17章:法律法规与标准规范"),
    QStringLiteral("26第18章:职业道德规范"),
};

std::vector<VideoCourse> makeCatalogue() {
  const CatalogueData data;
  int lessonNumber = 0;
  // Captures lessonNumber by reference, so the count runs on from one call to the next: the first
  // section takes lesson 1, the second 2 to 27, the third 28 to 43. Reordering the calls or
  // inserting a lesson shifts the file ids of all lessons after it.
  const auto section = [&](const char* title, std::initializer_list<const char*> lessons) {
    VideoSection s{QString::fromUtf8(title), {}};
    for (const char* lesson : lessons) {
      // Counted for lessons without a video too, so that a gap does not move the ids behind it.
      // "08第8章:信息安全工程" is number 9 and gets an empty id; the lesson after it is number 10 and gets
      // "5285890810000010010".
      ++lessonNumber;
      const QString name = QString::fromUtf8(lesson);
      // The match is on the exact title, so a lesson renamed here must be renamed in
      // kLessonsWithoutVideo as well, or it is given a file id.
      s.lessons.push_back(
          {name, kLessonsWithoutVideo.contains(name) ? QString() : CatalogueData::hollinLessonFile(lessonNumber)});
    }
    return s;
  };
  // The sections start empty and are pushed below in numbering order.
  VideoCourse hollin{
      QStringLiteral("hollin-recorded"),
      QStringLiteral("系统集成项目管理工程师录播课"),
      QStringLiteral("2024年11月课程"),
      QString::fromUtf8(data.hollinTeacher),
      QString::fromUtf8(data.hollinPreview),
      {QStringLiteral("系统集成项目管理工程师")},
      {},
      QString::fromUtf8(data.hollinContact),
  };
  hollin.sections.push_back(section("一、系统集成考试介绍", {"考试介绍与备考计划"}));
  hollin.sections.push_back(section(
      "二、系统集成第三版2024年11月",
      {"第1章 信息化发展", "第2章 信息技术发展", "第3章 信息技术服务", "04第4章:信息系统架构", "05第5章:软件工程",
       "06第6章:数据工程", "07第7章:软硬件系统集成", "08第8章:信息安全工程", "09第9章:项目管理概述",
       "10第9章:立项管理", "11第10-14章:项目整合管理", "12第10-14章:项目范围管理",
       "13第10-14章:项目进度管理(第1讲)", "14第10-14章:项目进度管理(第2讲)", "15第10-14章:项目成本管理(第1讲)",
       "16第10-14章:项目成本管理(第2讲)", "17第10-14章:项目质量管理", "18第10-14章:项目资源管理",
       "19第10-14章:项目沟通管理", "20第10-14章:项目风险管理", "21第10-14章:项目采购管理",
       "22第10-14章:项目干系人管理", "23第15章:组织保障", "24第16章:监理基础知识", "25第17章:法律法规与标准规范",
       "26第18章:职业道德规范"}));
  hollin.sections.push_back(section(
      "三、真题冲刺",
      {"1知识点串讲与ITTO记忆技巧", "2计算题专题讲解上", "3计算题专题讲解下", "4案例分析专题讲解", "5真题2019下讲解",
       "6真题2020下讲解", "7真题2021年上午题讲解", "8真题2021下半年讲解", "9真题2022上半年全国卷讲解",
       "10真题2022上半年广东卷讲解", "11真题2022年下半年综合知识广东卷讲解", "12真题2022年下半年案例分析广东卷讲解",
       "13真题2022年下半年综合知识全国卷讲解", "14真题2022年下半年案例分析讲解全国卷", "15真题2023年上半年综合知识讲解",
       "16真题2023年上半年案例分析讲解"}));

  // The single lesson of each of the other two plays the course's preview.
  const auto oneLessonCourse = [](const char* id, QString title, const char* period, const char* teacher,
                                  const char* preview, const char* subject, const char* contact) {
    // The preview id is used twice, as the course's preview and as its lesson's file, so both
    // become playable together.
    return VideoCourse{QString::fromUtf8(id),
                       std::move(title),
                       QString::fromUtf8(period),
                       QString::fromUtf8(teacher),
                       QString::fromUtf8(preview),
                       {QString::fromUtf8(subject)},
                       {VideoSection{QStringLiteral("课程内容"),
                                     {VideoLesson{QStringLiteral("课程介绍与试听"), QString::fromUtf8(preview)}}}},
                       QString::fromUtf8(contact)};
  };
  return {std::move(hollin),
          oneLessonCourse("talven-live", QStringLiteral("系统集成项目管理工程师直播班"), "2024年11月课程",
                          data.talvenTeacher, data.talvenPreview, "系统集成项目管理工程师", data.talvenContact),
          oneLessonCourse("morrow-monitor", QString::fromUtf8(data.morrowTitle), "2025年5月课程", data.morrowTeacher,
                          data.morrowPreview, "信息系统监理师", data.morrowContact)};
}

// Spaces around the id do not count: "  " and " xxx " are both unplayable. The comparison minds
// case, so "XXX" would pass as an id.
bool playableFileId(const QString& fileId) {
  const QString trimmed = fileId.trimmed();
  return !trimmed.isEmpty() && trimmed != QLatin1String("xxx");
}

}  // namespace

// Judges the trimmed id but leaves fileId as it is, unlike previewVideo(), which hands out the
// trimmed text.
bool VideoLesson::hasVideo() const { return playableFileId(fileId); }

// Copies the lessons in section order, those without a video included.
std::vector<VideoLesson> VideoCourse::lessons() const {
  std::vector<VideoLesson> all;
  for (const auto& s : sections) all.insert(all.end(), s.lessons.begin(), s.lessons.end());
  return all;
}

// Adds up the section sizes without copying lessons. Lessons without a video count too: the
// recorded course gives 43, of which 38 can be played.
int VideoCourse::lessonCount() const {
  int n = 0;
  for (const auto& s : sections) n += static_cast<int>(s.lessons.size());
  return n;
}

// The given name may be longer than the course's subject, not shorter: a name with "系统集成项目管理工程师"
// inside a longer title matches, "系统集成" alone does not. An empty entry in `subjects` would match
// every name, because each string contains the empty one.
bool VideoCourse::supportsSubject(const QString& subjectName) const {
  return std::any_of(subjects.begin(), subjects.end(),
                     [&](const QString& subject) { return subjectName.contains(subject); });
}

std::optional<QString> VideoCourse::previewVideo() const {
  if (!playableFileId(previewFileId)) return std::nullopt;
  return previewFileId.trimmed();
}

const std::vector<VideoCourse>& VideoCourseCatalog::courses() {
  // Built on first use and kept for the life of the program, so references to it stay valid.
  // makeCatalogue() reads the namespace-scope kLessonsWithoutVideo, so the first call has to come
  // after static initialisation.
  static const std::vector<VideoCourse> catalogue = makeCatalogue();
  return catalogue;
}

std::optional<VideoCourse> VideoCourseCatalog::byId(const QString& id) {
  for (const auto& course : courses()) {
    if (course.id == id) return course;
  }
  return std::nullopt;
}

// Keeps the catalogue's order, and gives an empty list when no course fits. For "系统集成项目管理工程师" it
// finds the recorded course, then the live one.
std::vector<VideoCourse> VideoCourseCatalog::forSubject(const QString& subjectName) {
  std::vector<VideoCourse> found;
  for (const auto& course : courses()) {
    if (course.supportsSubject(subjectName)) found.push_back(course);
  }
  return found;
}

}  // namespace pellbrook
