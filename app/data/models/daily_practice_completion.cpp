#include "data/models/daily_practice_completion.h"

#include <QMetaType>

#include <cmath>
#include <stdexcept>

namespace pellbrook {
namespace {

bool absent(const QVariantMap& m, const char* key) {
  auto it = m.find(QLatin1String(key));
  return it == m.end() || it->isNull();
}
[[noreturn]] void wrong(const char* key) {
  throw std::invalid_argument(std::string("DailyPracticeCompletion: wrong type for ") + key);
}
QString text(const QVariantMap& m, const char* key) {
  if (absent(m, key)) return {};
  const QVariant v = m.value(QLatin1String(key));
  if (v.typeId() != QMetaType::QString) wrong(key);
  return v.toString();
}
bool flag(const QVariantMap& m, const char* key) {
  if (absent(m, key)) return false;
  const QVariant v = m.value(QLatin1String(key));
  if (v.typeId() != QMetaType::Bool) wrong(key);
  return v.toBool();
}
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: return true;
    default: return false;
  }
}
double number(const QVariantMap& m, const char* key) {
  if (absent(m, key)) return 0;
  const QVariant v = m.value(QLatin1String(key));
  if (!isNumber(v)) wrong(key);
  return v.toDouble();
}
int integer(const QVariantMap& m, const char* key) {
  if (absent(m, key)) return 0;
  const QVariant v = m.value(QLatin1String(key));
  // Numbers from JSON or QML may arrive as doubles; only whole ones count.
  if (!isNumber(v) || std::trunc(v.toDouble()) != v.toDouble()) wrong(key);
  return static_cast<int>(v.toLongLong());
}

}  // namespace

DailyPracticeBadge DailyPracticeBadge::fromMap(const QVariantMap& m) {
  return DailyPracticeBadge{text(m, "key"), text(m, "title"), text(m, "category"), integer(m, "threshold"),
                            flag(m, "unlocked")};
}

DailyPracticeCompletion DailyPracticeCompletion::fromMap(const QVariantMap& m) {
  text(m, "dailyPracticeId");
  text(m, "examId");
  DailyPracticeCompletion c;
  c.subjectId = text(m, "subjectId");
  c.completed = flag(m, "completed");
  c.firstCompletion = flag(m, "firstCompletion");
  c.objectiveAccuracy = number(m, "objectiveAccuracy");
  c.objectiveRightCount = integer(m, "objectiveRightCount");
  c.objectiveAnsweredCount = integer(m, "objectiveAnsweredCount");
  c.objectiveTotalCount = integer(m, "objectiveTotalCount");
  c.subjectiveCompletedCount = integer(m, "subjectiveCompletedCount");
  c.subjectiveTotalCount = integer(m, "subjectiveTotalCount");
  c.streak = integer(m, "streak");
  c.completedDays = integer(m, "completedDays");
  if (!absent(m, "badges")) {
    const QVariant badges = m.value(QStringLiteral("badges"));
    if (badges.typeId() != QMetaType::QVariantList) wrong("badges");
    for (const QVariant& b : badges.toList()) {
      if (b.typeId() != QMetaType::QVariantMap) wrong("badges");
      c.badges << DailyPracticeBadge::fromMap(b.toMap());
    }
  }
  return c;
}

QVariantMap DailyPracticeBadge::toMap() const {
  return {{QStringLiteral("key"), key},
          {QStringLiteral("title"), title},
          {QStringLiteral("category"), category},
          {QStringLiteral("threshold"), threshold},
          {QStringLiteral("unlocked"), unlocked}};
}

QVariantMap DailyPracticeCompletion::toMap() const {
  QVariantList badgeMaps;
  for (const auto& b : badges) badgeMaps << b.toMap();
  return {{QStringLiteral("subjectId"), subjectId},
          {QStringLiteral("completed"), completed},
          {QStringLiteral("firstCompletion"), firstCompletion},
          {QStringLiteral("objectiveAccuracy"), objectiveAccuracy},
          {QStringLiteral("objectiveRightCount"), objectiveRightCount},
          {QStringLiteral("objectiveAnsweredCount"), objectiveAnsweredCount},
          {QStringLiteral("objectiveTotalCount"), objectiveTotalCount},
          {QStringLiteral("subjectiveCompletedCount"), subjectiveCompletedCount},
          {QStringLiteral("subjectiveTotalCount"), subjectiveTotalCount},
          {QStringLiteral("streak"), streak},
          {QStringLiteral("completedDays"), completedDays},
          {QStringLiteral("badges"), badgeMaps}};
}

}  // namespace pellbrook
