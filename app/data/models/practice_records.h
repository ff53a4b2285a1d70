#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "core/json/json_fwd.h"
#include "data/models/shared_optional.h"

namespace pellbrook {

// Records of the API server that the practice screens keep in memory. Their
// readers take a decoded JSON object; a value of the wrong type fails the read.

// One answer of the user. `result`: 1 right, 0 wrong or unmarked, 2 an essay
// answer in a daily practice.
struct AnswerResultRecord {
  QString id;
  QString myanswer;
  QDateTime startTime;
  QDateTime endTime;
  QString questionid;
  QString subjectid;
  QString testpaperid;
  qint64 result = 0;
  QDateTime createTime;
  std::optional<QString> knowledgepointid;
  std::optional<QString> chapterid;
  std::optional<QString> examid;

  AnswerResultRecord() = default;
  AnswerResultRecord(QString id, QString myanswer, QDateTime startTime, QDateTime endTime, QString questionid,
                     QString subjectid, QString testpaperid, qint64 result, QDateTime createTime,
                     std::optional<QString> chapterid = std::nullopt,
                     std::optional<QString> knowledgepointid = std::nullopt);

  static AnswerResultRecord fromMap(const Json& map);
  Json toMap() const;
};

// A recorded answer or none, read like an optional (most questions of a
// large set have none; an empty optional of the record would take 256 bytes
// of every one).
using RecordedAnswer = SharedOptional<AnswerResultRecord>;

// One practice or exam attempt as the server lists it.
struct ExamRecord {
  QString id;
  QString duration = QStringLiteral("0");
  QString subjectid;
  QString testpaperid;
  QString objectName;
  QDateTime startTime;
  QDateTime endTime;
  QString score = QStringLiteral("0");
  QDateTime createTime;
  std::optional<QString> doSeri;

  ExamRecord() = default;
  ExamRecord(QString id, QString duration, QString subjectid, QString testpaperid, QString objectName,
             QDateTime startTime, QDateTime endTime, QString score, QDateTime createTime,
             std::optional<QString> doSeri = std::nullopt);

  static ExamRecord fromMap(const Json& map);
};

// Local ISO 8601 text without a zone: "2026-01-01T08:00:00.000".
QString isoLocalText(const QDateTime& time);

}  // namespace pellbrook
