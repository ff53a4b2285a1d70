/*
 * Reads one past paper from the server's JSON and derives from its name what the fields may not
 * give: a type tag, a year and a form for comparing names. Fields the strict readers find no value
 * for become empty text or zero. The name helpers also serve local papers, when the two sources
 * are matched.
 */
#include "data/areas/past_papers/past_paper_records.h"

#include <QRegularExpression>

#include <stdexcept>

#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

QString textAt(const Json& map, const char* key) { return strictText(map, key).value_or(QString()); }
qint64 integerAt(const Json& map, const char* key) { return strictInteger(map, key).value_or(0); }
double realAt(const Json& map, const char* key) { return strictReal(map, key).value_or(0.0); }

// Tries an integer, then text that is a number as a whole, then the name. The text "2023" gives
// 2023; "2023年" fails toInt, so the name decides, as it does for a missing field.
std::optional<int> parseYear(const Json& value, const QString& name) {
  if (value.is_number_integer()) return static_cast<int>(value.get<qint64>());
  if (value.is_string()) {
    bool ok = false;
    const int year = toQString(value.get<std::string>()).toInt(&ok);
    if (ok) return year;
  }
  return TestPaperWithStats::extractYearFromName(name);
}

// The paper types a name may carry, in the order they are looked for.
constexpr const char* kTypeTags[] = {"综合知识", "案例", "论文"};

}  // namespace

TestPaperWithStats TestPaperWithStats::fromJson(const Json& map) {
  if (!map.is_object()) throw std::invalid_argument("a past paper is not a map");
  TestPaperWithStats paper;
  paper.name = textAt(map, "name");
  paper.displayName = paper.name;
  // The first tag found wins: a name with both 案例 and 论文 is tagged 案例.
  for (const char* tag : kTypeTags) {
    if (paper.name.contains(QString::fromUtf8(tag))) {
      paper.typeTag = QString::fromUtf8(tag);
      break;
    }
  }
  paper.id = textAt(map, "id");
  paper.year = parseYear(map.contains("year") ? map["year"] : Json(), paper.name);
  paper.count = integerAt(map, "count");
  paper.doCount = integerAt(map, "doCount");
  paper.rightCount = integerAt(map, "rightCount");
  paper.errCount = integerAt(map, "errCount");
  paper.accuracy = realAt(map, "accuracy");
  paper.order = integerAt(map, "order");
  return paper;
}

QString TestPaperWithStats::normalizeName(const QString& name) {
  static const QRegularExpression kBracketedNote(QStringLiteral("\\(数据源[0-9]+不一定准\\)"));
  static const QRegularExpression kNote(QStringLiteral("数据源[0-9]+不一定准"));
  static const QRegularExpression kSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  QString text = name;
  // Brackets come first, because kBracketedNote knows only the half-width ones; a note in
  // full-width brackets would otherwise leave an empty pair behind.
  text.replace(QStringLiteral("（"), QStringLiteral("(")).replace(QStringLiteral("）"), QStringLiteral(")"));
  text.remove(kBracketedNote).remove(kNote).remove(kSpace);
  return text.trimmed();
}

std::optional<int> TestPaperWithStats::extractYearFromName(const QString& name) {
  // 2023年 gives 2023; in 20231 the lookahead fails on the fifth digit and no later start fits, so
  // there is no year.
  static const QRegularExpression kYear(QStringLiteral("(20[0-9]{2})(?=年|[^0-9]|$)"));
  const auto match = kYear.match(name);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

bool TestPaperWithStats::hasDataSourceHint(const QString& name) { return name.contains(QStringLiteral("数据源")); }

}  // namespace pellbrook
