#pragma once

#include <QString>

#include "data/areas/videos/video_course_catalog.h"

namespace pellbrook {

// The teacher and lesson count under a course's title: "<teacher>老师 · 43课时".
inline QString videoCourseSummary(const VideoCourse& course) {
  return course.teacher + QStringLiteral("老师 · ") + QString::number(course.lessonCount()) + QStringLiteral("课时");
}

}  // namespace pellbrook
