#pragma once

#include <QString>

#include <optional>

#include "core/json/json_fwd.h"

namespace pellbrook {

// One past paper as the past-paper list shows it: the server's statistics,
// resolved against the local question database.
struct TestPaperWithStats {
  QString id;
  QString name;
  QString displayName;
  std::optional<int> year;
  qint64 count = 0;
  qint64 doCount = 0;
  qint64 rightCount = 0;
  qint64 errCount = 0;
  double accuracy = 0.0;
  qint64 order = 0;
  QString typeTag;  // "综合知识", "案例", "论文" or ""

  // One element of the server's list; throws std::invalid_argument for a value of the wrong type.
  static TestPaperWithStats fromJson(const Json& map);
  // The form in which two names of one paper compare equal: full-width
  // brackets, the "数据源N不一定准" note and all white space removed.
  static QString normalizeName(const QString& name);
  // The first "20xx" not followed by another digit, or none.
  static std::optional<int> extractYearFromName(const QString& name);
  // Whether the name carries the data-source note.
  static bool hasDataSourceHint(const QString& name);
};

}  // namespace pellbrook
