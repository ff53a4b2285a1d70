/*
 * Reads answer and exam records from decoded JSON objects, and writes answer records back. Each
 * field is looked up under a list of alternative keys, the first non-null one wins, and a typed
 * reader then checks the value. Text and result fields of a wrong type throw a RowTypeError that
 * names the key, while times that cannot be read throw a RecordFormatError. Missing fields take
 * defaults, which for a time is the current moment.
 */
#include "data/models/practice_records.h"

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/models/row_reader.h"

namespace pellbrook {
namespace {

// Bound in milliseconds on either side of the epoch, equal to 100,000,000 days of 86,400,000 ms.
// timeValue accepts the bound itself.
constexpr qint64 kMaxMillis = 8'640'000'000'000'000LL;

// The prefix is added in text() only, so message() still gives the bare reason.
class RecordFormatError : public AppError {
 public:
  using AppError::AppError;
  QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// Names for error messages. The number tests are split because an integer and a float are both
// numbers to Json, and the last return serves objects.
QString jsonTypeName(const Json& v) {
  if (v.is_null()) return QStringLiteral("Null");
  if (v.is_number_integer()) return QStringLiteral("int");
  if (v.is_number_float()) return QStringLiteral("double");
  if (v.is_string()) return QStringLiteral("String");
  if (v.is_boolean()) return QStringLiteral("bool");
  if (v.is_array()) return QStringLiteral("List<dynamic>");
  return QStringLiteral("Map<String, dynamic>");
}

// The value under the first key that gives one (absent and null give nothing).
const Json* lookup(const Json& map, std::initializer_list<const char*> keys, const char** found = nullptr) {
  // A value that is not an object has no keys, so every field reads as absent and the record is
  // built from defaults.
  if (!map.is_object()) return nullptr;
  for (const char* key : keys) {
    auto it = map.find(key);
    // A null does not end the search: {"content": null, "myanswer": "B"} gives "B".
    if (it != map.end() && !it->is_null()) {
      if (found) *found = key;
      return &*it;
    }
  }
  return nullptr;
}

// The first non-null key decides alone. If its value is not a text the read throws, even when a
// later key holds a good one.
std::optional<QString> optionalText(const Json& map, std::initializer_list<const char*> keys) {
  const char* key = "";
  const Json* v = lookup(map, keys, &key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw RowTypeError(QString::fromUtf8(key), QStringLiteral("String?"), jsonTypeName(*v));
  return QString::fromStdString(v->get<std::string>());
}

// The fallback replaces only an absent or null value; an empty text stays empty.
QString text(const Json& map, std::initializer_list<const char*> keys, const QString& fallback = {}) {
  auto v = optionalText(map, keys);
  return v ? *v : fallback;
}

// Any value as text: numbers in decimal, texts as they are.
QString anyText(const Json& map, std::initializer_list<const char*> keys, const QString& fallback) {
  const Json* v = lookup(map, keys);
  if (!v) return fallback;
  // Texts are taken out directly because dump() would put them in quotes. Other values use their
  // JSON form, so 90 gives "90" and 1.5 gives "1.5".
  if (v->is_string()) return QString::fromStdString(v->get<std::string>());
  return QString::fromStdString(v->dump());
}

// Takes epoch milliseconds or ISO text and gives local time. The key found is kept for the range
// error.
QDateTime timeValue(const Json& map, std::initializer_list<const char*> keys) {
  const char* key = "";
  const Json* v = lookup(map, keys, &key);
  if (v && v->is_number_integer()) {
    const qint64 ms = v->get<qint64>();
    if (ms < -kMaxMillis || ms > kMaxMillis) {
      throw RecordFormatError(QStringLiteral("time value out of range: %1 (%2)").arg(ms).arg(QString::fromUtf8(key)));
    }
    return QDateTime::fromMSecsSinceEpoch(ms);
  }
  if (v && v->is_string()) {
    const QString s = QString::fromStdString(v->get<std::string>());
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    // The form with milliseconds is tried first, and the plain ISO form only when that fails. Text
    // that fits neither throws, so a bad date does not pass as the current time.
    if (!t.isValid()) t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid()) throw RecordFormatError(QStringLiteral("Invalid date format: ") + s);
    // Text with a zone is shifted to local time: "2026-01-01T00:00:00Z" becomes 08:00 at UTC+8.
    return t.toLocalTime();
  }
  // An absent time becomes the moment of the read, so two reads of the same map can differ.
  return QDateTime::currentDateTime();
}

}  // namespace

// The text carries no offset, so timeValue takes it as local time when it is read back. An invalid
// time gives an empty text.
QString isoLocalText(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// chapterid comes before knowledgepointid in the parameters but after it in the struct. Both have
// the same type, so swapped arguments would compile unnoticed. examid is not a parameter and has
// to be set afterwards.
AnswerResultRecord::AnswerResultRecord(QString id, QString myanswer, QDateTime startTime, QDateTime endTime,
                                       QString questionid, QString subjectid, QString testpaperid, qint64 result,
                                       QDateTime createTime, std::optional<QString> chapterid,
                                       std::optional<QString> knowledgepointid)
    : id(std::move(id)),
      myanswer(std::move(myanswer)),
      startTime(std::move(startTime)),
      endTime(std::move(endTime)),
      questionid(std::move(questionid)),
      subjectid(std::move(subjectid)),
      testpaperid(std::move(testpaperid)),
      result(result),
      createTime(std::move(createTime)),
      knowledgepointid(std::move(knowledgepointid)),
      chapterid(std::move(chapterid)) {}

// The first key of each pair is tried before the all-lowercase one, so a map that carries both
// takes the first.
AnswerResultRecord AnswerResultRecord::fromMap(const Json& map) {
  AnswerResultRecord r;
  r.id = text(map, {"id"});
  r.myanswer = text(map, {"content", "myanswer"});
  r.startTime = timeValue(map, {"startTime"});
  r.endTime = timeValue(map, {"endTime"});
  r.questionid = text(map, {"questionId", "questionid"});
  r.subjectid = text(map, {"subjectId", "subjectid"});
  r.testpaperid = text(map, {"testpaperId", "testpaperid"});
  const char* key = "";
  // Without either key the result stays 0, its default. {"isright": 1} gives 1, while a text or a
  // bool throws.
  if (const Json* v = lookup(map, {"result", "isright"}, &key)) {
    if (!v->is_number_integer()) throw RowTypeError(QString::fromUtf8(key), QStringLiteral("int?"), jsonTypeName(*v));
    r.result = v->get<qint64>();
  }
  r.createTime = timeValue(map, {"createTime"});
  r.knowledgepointid = optionalText(map, {"knowledgePointId", "knowledgepointid"});
  r.chapterid = optionalText(map, {"chapterId", "chapterid"});
  r.examid = optionalText(map, {"examId", "examid"});
  return r;
}

// Writes the lowercase names, which fromMap accepts as second choices, so its output can be read
// back. The result goes under "isright", and unset optional ids are written as null.
Json AnswerResultRecord::toMap() const {
  Json m = Json::object();
  m["id"] = id.toStdString();
  m["myanswer"] = myanswer.toStdString();
  m["startTime"] = isoLocalText(startTime).toStdString();
  m["endTime"] = isoLocalText(endTime).toStdString();
  m["questionid"] = questionid.toStdString();
  m["subjectid"] = subjectid.toStdString();
  m["testpaperid"] = testpaperid.toStdString();
  m["isright"] = result;
  m["createTime"] = isoLocalText(createTime).toStdString();
  m["knowledgepointid"] = textOrNull(knowledgepointid);
  m["chapterid"] = textOrNull(chapterid);
  m["examid"] = textOrNull(examid);
  return m;
}

// duration and score are texts here, in line with what fromMap produces; nothing checks that they
// hold numbers.
ExamRecord::ExamRecord(QString id, QString duration, QString subjectid, QString testpaperid, QString objectName,
                       QDateTime startTime, QDateTime endTime, QString score, QDateTime createTime,
                       std::optional<QString> doSeri)
    : id(std::move(id)),
      duration(std::move(duration)),
      subjectid(std::move(subjectid)),
      testpaperid(std::move(testpaperid)),
      objectName(std::move(objectName)),
      startTime(std::move(startTime)),
      endTime(std::move(endTime)),
      score(std::move(score)),
      createTime(std::move(createTime)),
      doSeri(std::move(doSeri)) {}

// Capitalised keys are tried first, then the other spelling.
ExamRecord ExamRecord::fromMap(const Json& map) {
  ExamRecord r;
  r.id = text(map, {"Id", "id"});
  // Duration and score may arrive as number or text, so they go through anyText: 90 and "90" both
  // give "90", and an absent value gives "0".
  r.duration = anyText(map, {"Duration", "duration"}, QStringLiteral("0"));
  r.subjectid = text(map, {"SubjectId", "subjectid"});
  r.testpaperid = text(map, {"TestpaperId", "testpaperid"});
  r.objectName = text(map, {"objectName", "objectname"});
  r.startTime = timeValue(map, {"StartTime", "startTime"});
  r.endTime = timeValue(map, {"EndTime", "endTime"});
  r.score = anyText(map, {"Score", "score"}, QStringLiteral("0"));
  r.createTime = timeValue(map, {"CreateTime", "createTime"});
  r.doSeri = optionalText(map, {"DoSeri", "doSeri"});
  return r;
}

}  // namespace pellbrook
