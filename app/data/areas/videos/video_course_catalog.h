#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pellbrook {

struct VideoLesson {
  QString title;
  QString fileId;  // the cloud-VOD file id; empty while the lesson is being recorded

  // A blank id and the "xxx" stand-in both mean there is nothing to play yet.
  bool hasVideo() const;
};

struct VideoSection {
  QString title;
  std::vector<VideoLesson> lessons;
};

struct VideoCourse {
  QString id;
  QString title;
  QString period;  // the sitting the course prepares for, as shown
  QString teacher;
  QString previewFileId;
  QStringList subjects;  // subject titles the course belongs to
  std::vector<VideoSection> sections;
  QString contactWeChat;  // copied for a lesson that has no video yet

  std::vector<VideoLesson> lessons() const;
  int lessonCount() const;
  // True when the subject's name contains one of the course's subject titles.
  bool supportsSubject(const QString& subjectName) const;
  // The preview to play: the trimmed preview id, or none when it has no video.
  std::optional<QString> previewVideo() const;
};

// The built-in video courses, in the order the centre lists them.
class VideoCourseCatalog {
 public:
  static const std::vector<VideoCourse>& courses();
  // The course whose id is exactly `id`.
  static std::optional<VideoCourse> byId(const QString& id);
  static std::vector<VideoCourse> forSubject(const QString& subjectName);
};

}  // namespace pellbrook
