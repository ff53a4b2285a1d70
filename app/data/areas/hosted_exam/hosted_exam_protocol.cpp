/*
 * Turns one JSON operation from the page into the description of one GET or POST, and throws
 * HostedExamFault for whatever does not fit. hostedExamRequest finds the table row by "type",
 * refuses unlisted keys and calls the row's mapper, which reads each value with examField and
 * passes it through a check. An absent field arrives as null and fails that check, so required
 * fields need no separate test. Nothing is sent from here, and the only state kept between calls
 * is constant tables and patterns. The entry URL and the contents of a failure answer are checked
 * here too.
 */
#include "data/areas/hosted_exam/hosted_exam_protocol.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <string_view>

#include "core/config/build_settings.h"

namespace pellbrook {

QString HostedExamFault::text() const {
  return QStringLiteral("HostedExamFault(%1, %2)").arg(reason()).arg(status_);
}

namespace {

// Being noreturn, it can end a function that returns a value.
[[noreturn]] void refuse() { throw HostedExamFault(hosted_exam_reasons::kInvalidRequest, 0); }

// QChar::isSpace plus the byte-order mark, which a script's trim() also strips.
bool isBlank(QChar c) { return c.isSpace() || c.unicode() == 0xfeff; }

bool isControl(QChar c) { return c.unicode() <= 0x1f || c.unicode() == 0x7f; }

// A key whose value is null counts as present, unlike with examField. So {"limit": null} is
// refused by examPaging, while a missing "limit" is just left out.
bool holds(const Json& object, const char* key) { return object.contains(key); }

Json textJson(const QString& text) { return Json(toStd(text)); }

// Form encoding: unreserved characters stay, a space is "+", the rest %XX.
QString formEncoded(const QString& text) {
  // A literal "+" is already "%2B" at this point, so the replacement touches encoded spaces only:
  // "a b+c" becomes "a%20b%2Bc" and then "a+b%2Bc".
  QByteArray encoded = QUrl::toPercentEncoding(text);
  encoded.replace("%20", "+");
  return QString::fromLatin1(encoded);
}

// The comparison is exact, including case. The result is one of the listed words, which is why
// recordRequest can put it in a path unencoded.
QString oneOf(const Json& value, std::initializer_list<std::string_view> allowed) {
  if (!value.is_string()) refuse();
  const auto& text = value.get_ref<const std::string&>();
  for (const auto& choice : allowed) {
    if (text == choice) return toQString(text);
  }
  refuse();
}

bool examBool(const Json& value) {
  if (!value.is_boolean()) refuse();
  return value.get<bool>();
}

// Puts "subjectId" ahead of the other parameters and makes it mandatory, since an absent one fails
// examText.
ExamQuery withSubject(const Json& operation, ExamQuery rest) {
  ExamQuery query{{QStringLiteral("subjectId"), examText(examField(operation, "subjectId"))}};
  query.insert(query.end(), rest.begin(), rest.end());
  return query;
}

HostedExamRequest get(const QString& path) { return HostedExamRequest{QStringLiteral("GET"), path, Json(), std::nullopt}; }

HostedExamRequest post(const QString& path, Json body) {
  return HostedExamRequest{QStringLiteral("POST"), path, std::move(body), std::nullopt};
}

QString examPath(const Json& operation, const char* leaf) {
  return QStringLiteral("/v2/mock-exams/") + examPathId(examField(operation, "id")) + QLatin1Char('/') +
         QLatin1String(leaf);
}

// The body of a draft or a submission, from the operation's nested "request".
Json answerBody(const Json& operation) {
  // hostedExamRequest checks the outer keys only, so the nested object needs its own key check.
  const Json& request = examObject(examField(operation, "request"));
  examKeys(request, {"operationId", "revision", "leaseVersion", "draft"});
  Json body = Json::object();
  body["operationId"] = textJson(examText(examField(request, "operationId")));
  body["revision"] = examNumber(examField(request, "revision"), 0);
  body["leaseVersion"] = examNumber(examField(request, "leaseVersion"), 1);
  // A copy of its own: the body outlives the page's message.
  body["draft"] = examObject(examField(request, "draft"));
  return body;
}

HostedExamRequest recordRequest(const Json& operation) {
  const QString source = oneOf(examField(operation, "source"), {"practice", "legacy_mock", "mock_exam_v2"});
  const QString path = QStringLiteral("/v2/learning/records/") + source + QLatin1Char('/') +
                       examPathId(examField(operation, "id"));
  // With "practice", id "7" and answerId "a1", both paging values are null and drop out, giving
  // "/v2/learning/records/practice/7?answerId=a1".
  const bool byAnswer = holds(operation, "answerId");
  // An answer is looked up in the older records only, and never after a position.
  if (byAnswer && (source == QLatin1String("mock_exam_v2") || holds(operation, "afterId"))) refuse();
  ExamQuery query = examPaging(operation, QStringLiteral("afterId"));
  if (byAnswer) query.emplace_back(QStringLiteral("answerId"), examText(examField(operation, "answerId")));
  return examQuery(path, query);
}

// A row's `keys` are those permitted, not those required; the mapper enforces what must be there.
// `map` is a plain function pointer, so a lambda used here cannot capture anything.
struct OperationRow {
  const char* type;
  std::vector<std::string_view> keys;  // besides "type"
  HostedExamRequest (*map)(const Json& operation);
};

// Built on the first call and shared afterwards. A key that a new mapper reads must also be listed
// in its row, or examKeys refuses the operation before the mapper runs.
const std::vector<OperationRow>& operationTable() {
  static const std::vector<OperationRow> rows{
      {"capabilities", {}, [](const Json&) { return get(QStringLiteral("/v2/mock-exams/capabilities")); }},
      {"papers",
       {"subjectId", "kind", "afterId", "limit"},
       [](const Json& op) {
         // Subject "s1", kind "case" and limit 20 give "?subjectId=s1&kind=case&limit=20"; the
         // absent "afterId" is skipped.
         ExamQuery rest{{QStringLiteral("kind"), oneOf(examField(op, "kind"), {"objective", "case", "essay"})}};
         const ExamQuery paging = examPaging(op, QStringLiteral("afterId"));
         rest.insert(rest.end(), paging.begin(), paging.end());
         return examQuery(QStringLiteral("/v2/mock-exams/papers"), withSubject(op, rest));
       }},
      {"bootstrap",
       {"subjectId", "paperId"},
       [](const Json& op) {
         return examQuery(QStringLiteral("/v2/mock-exams/bootstrap"),
                          withSubject(op, {{QStringLiteral("paperId"), examText(examField(op, "paperId"))}}));
       }},
      {"start",
       {"subjectId", "paperId", "idempotencyKey"},
       [](const Json& op) {
         Json body = Json::object();
         body["subjectId"] = textJson(examText(examField(op, "subjectId")));
         body["paperId"] = textJson(examText(examField(op, "paperId")));
         HostedExamRequest request = post(QStringLiteral("/v2/mock-exams/start"), std::move(body));
         // The key travels beside the body, not in it, and a start without one is refused.
         request.idempotencyKey = examText(examField(op, "idempotencyKey"));
         return request;
       }},
      {"read", {"id"}, [](const Json& op) { return get(examPath(op, "resume")); }},
      {"result", {"id"}, [](const Json& op) { return get(examPath(op, "result")); }},
      {"resume",
       {"id", "revision", "leaseVersion", "takeOver"},
       [](const Json& op) {
         // "read" uses the same path with a GET; only this POST carries the revision, the lease
         // version and the take-over flag.
         const QString path = examPath(op, "resume");
         Json body = Json::object();
         body["revision"] = examNumber(examField(op, "revision"), 0);
         body["leaseVersion"] = examNumber(examField(op, "leaseVersion"), 1);
         body["takeOver"] = examBool(examField(op, "takeOver"));
         return post(path, std::move(body));
       }},
      {"draft", {"id", "request"}, [](const Json& op) {
         const QString path = examPath(op, "draft");
         // A draft and a submission share one body shape and differ only in the last path segment.
         return post(path, answerBody(op));
       }},
      {"submit", {"id", "request"}, [](const Json& op) {
         const QString path = examPath(op, "submit");
         return post(path, answerBody(op));
       }},
      {"history",
       {"subjectId", "cursor", "limit"},
       [](const Json& op) {
         return examQuery(QStringLiteral("/v2/learning/history"),
                          withSubject(op, examPaging(op, QStringLiteral("cursor"))));
       }},
      {"wrong-questions",
       {"subjectId", "cursor", "limit"},
       [](const Json& op) {
         return examQuery(QStringLiteral("/v2/learning/wrong-questions"),
                          withSubject(op, examPaging(op, QStringLiteral("cursor"))));
       }},
      {"stats", {"subjectId"}, [](const Json& op) {
         return examQuery(QStringLiteral("/v2/learning/stats"), withSubject(op, {}));
       }},
      {"record", {"source", "id", "afterId", "answerId", "limit"}, recordRequest},
  };
  return rows;
}

}  // namespace

QString hostedExamEntryUrl() {
  // A development build opens the dev server's page when told where it is.
  if (build::kDevMockExam) {
    // A variable holding only blanks counts as unset. The value is returned unchecked;
    // validateHostedExamEntry is what tests its shape.
    const QString local = qEnvironmentVariable("PELLBROOK_MOCK_EXAM_ENTRY_URL").trimmed();
    if (!local.isEmpty()) return local;
  }
  return QStringLiteral("https://") + QString::fromUtf8(build::kFileServerHost) +
         QStringLiteral("/web-unified/mock-exam/index.html");
}

QUrl validateHostedExamEntry(const QString& url) {
  // The pattern is anchored because a plain match would accept a valid URL inside a longer text. A
  // query, a fragment, a user name, an uppercase host or another scheme does not match.
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(
      QStringLiteral(R"(https://[a-z0-9]+(?:[.-][a-z0-9]+)*(?::[0-9]{1,5})?/[a-zA-Z0-9_/-]*index\.html)")));
  if (!shape.match(url).hasMatch()) throw HostedExamFault(hosted_exam_reasons::kInvalidEntry, 0);
  return QUrl(url, QUrl::StrictMode);
}

QString examText(const QString& text, qsizetype max) {
  // The empty test must come first, as front() and back() need at least one character.
  if (text.isEmpty() || text.size() > max) refuse();
  // Blanks inside the text are allowed: "a b" passes, " a" does not, and a tab between letters is
  // refused as a control character below.
  if (isBlank(text.front()) || isBlank(text.back())) refuse();
  for (const QChar c : text) {
    if (isControl(c)) refuse();
  }
  return text;
}

QString examText(const Json& value, qsizetype max) {
  if (!value.is_string()) refuse();
  return examText(toQString(value.get_ref<const std::string&>()), max);
}

const Json& examField(const Json& object, const char* key) {
  // A static null lets the function return a reference even when there is nothing to refer to.
  // Otherwise the reference points into `object` and is valid only as long as that is.
  static const Json none;
  if (!object.is_object()) return none;
  const auto found = object.find(key);
  return found == object.end() ? none : *found;
}

const Json& examObject(const Json& value) {
  if (!value.is_object()) refuse();
  return value;
}

// An empty `allowed` list accepts only an empty object, and a value that is no object is refused
// as well.
void examKeys(const Json& object, const std::vector<std::string_view>& allowed) {
  for (const auto& item : examObject(object).items()) {
    bool known = false;
    for (const auto& key : allowed) known = known || item.key() == key;
    if (!known) refuse();
  }
}

qint64 examNumber(const Json& value, qint64 min, qint64 max) {
  if (value.is_number_unsigned()) {
    const auto whole = value.get<std::uint64_t>();
    // Converting a larger unsigned value to qint64 would wrap: 2^63 would turn negative and the
    // range test would judge the wrong number.
    if (whole > std::uint64_t(std::numeric_limits<qint64>::max())) refuse();
  }
  qint64 number = 0;
  // True for unsigned values as well, so those that passed the test above are read here.
  if (value.is_number_integer()) {
    number = value.get<qint64>();
  } else if (value.is_number_float()) {
    const double real = value.get<double>();
    // Both bounds are exact in a double, so the comparison decides before the cast.
    if (!std::isfinite(real) || real != std::trunc(real) || real < double(min) || real > double(max)) refuse();
    number = qint64(real);
  } else {
    refuse();
  }
  if (number < min || number > max) refuse();
  return number;
}

QString examPathId(const Json& value) {
  const QString id = examText(value);
  // The "." and ".." segments are refused because percent-encoding leaves dots alone, and they
  // would change which path is meant.
  if (id == QLatin1String(".") || id == QLatin1String("..") || id.contains(QLatin1Char('/')) ||
      id.contains(QLatin1Char('\\'))) {
    refuse();
  }
  // A "%" is encoded too, so an id of "%2F" becomes "%252F" and does not decode to a slash in one
  // pass.
  return QString::fromLatin1(QUrl::toPercentEncoding(id, "-_.!~*'()"));
}

ExamQuery examPaging(const Json& object, const QString& key) {
  const std::string cursorKey = toStd(key);
  ExamQuery paging;
  if (holds(object, cursorKey.c_str())) {
    // Only the key named "cursor" gets the 2048-unit limit; "afterId" is held to 128 like other
    // texts.
    const qsizetype max = key == QLatin1String("cursor") ? kExamCursorMax : kExamTextMax;
    paging.emplace_back(key, examText(examField(object, cursorKey.c_str()), max));
  } else {
    paging.emplace_back(key, std::monostate{});
  }
  if (holds(object, "limit")) {
    paging.emplace_back(QStringLiteral("limit"), examNumber(examField(object, "limit"), 1, 100));
  } else {
    paging.emplace_back(QStringLiteral("limit"), std::monostate{});
  }
  return paging;
}

HostedExamRequest examQuery(const QString& path, const ExamQuery& parameters) {
  QStringList pairs;
  for (const auto& [name, value] : parameters) {
    // A null parameter is dropped whole, name included, so no "name=" with an empty value appears.
    if (std::holds_alternative<std::monostate>(value)) continue;
    const QString text = std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                                : QString::number(std::get<qint64>(value));
    pairs.append(formEncoded(name) + QLatin1Char('=') + formEncoded(text));
  }
  return get(path + QLatin1Char('?') + pairs.join(QLatin1Char('&')));
}

HostedExamRequest hostedExamRequest(const Json& operation) {
  const Json& object = examObject(operation);
  const QString type = examText(examField(object, "type"));
  for (const auto& row : operationTable()) {
    if (type != QLatin1String(row.type)) continue;
    // A copy, because the row belongs to the shared static table and "type" must not be added to
    // it.
    std::vector<std::string_view> allowed = row.keys;
    allowed.emplace_back("type");
    examKeys(object, allowed);
    return row.map(object);
  }
  // Reached when no row has this type.
  refuse();
}

bool isHostedExamReason(const QString& reason) {
  // One letter plus up to 79 more characters, so a reason is 1 to 80 long.
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{0,79}")));
  return shape.match(reason).hasMatch();
}

QString pageFailureReason(const QString& reason) {
  return isHostedExamReason(reason) ? reason : hosted_exam_reasons::kServiceUnavailable;
}

// So 404 stays 404, while -1 and 600 become 0.
int pageFailureStatus(int status) { return status >= 0 && status <= 599 ? status : 0; }

}  // namespace pellbrook
