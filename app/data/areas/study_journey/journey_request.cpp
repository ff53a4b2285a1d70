/*
 * Decides which addresses and request paths belong to the study journey, and rebuilds a page's
 * request into a checked one. Parsing first checks the fields that every request needs, then the
 * subject, then those of the particular path; the first failure throws and no partial request gets
 * out. The new body starts with the course's own subject id and gains only the fields its path is
 * known to use, so extra fields from the page are left behind. Patterns are compiled once, on
 * first use, and shared.
 */
#include "data/areas/study_journey/journey_request.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/config/build_settings.h"
#include "core/json/json_fields.h"
#include "data/areas/study_journey/journey_errors.h"

namespace pellbrook {

namespace {

// Anchored at both ends: "$" alone would also take a text ending in a line break.
QRegularExpression wholeText(const char* pattern) {
  return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
}

// A named item is a single segment of 1 to 100 characters. The class has no slash, so "lessons/a1"
// matches while "lessons/" and "lessons/a/b" do not.
const QRegularExpression& pageRoutePattern() {
  static const QRegularExpression pattern = wholeText(
      "(home|review|favorites|search|knowledge-points|lessons/[A-Za-z0-9._-]{1,100}|articles/[A-Za-z0-9._-]{1,100}|"
      "cases/[A-Za-z0-9._-]{1,100}|labs/[A-Za-z0-9._-]{1,100}|practice-labs/[A-Za-z0-9._-]{1,100})");
  return pattern;
}

const QRegularExpression& legacyRoutePattern() {
  static const QRegularExpression pattern = wholeText("(bootstrap|content|events/batch)");
  return pattern;
}

const QRegularExpression& requestIdPattern() {
  static const QRegularExpression pattern = wholeText("[a-zA-Z0-9:_-]{1,100}");
  return pattern;
}

const QRegularExpression& deviceIdPattern() {
  static const QRegularExpression pattern = wholeText("[a-zA-Z0-9:_-]{8,128}");
  return pattern;
}

// Accepts a null pointer, so the result of field() can be passed straight in; a missing field and
// one of the wrong type both fail.
bool matches(const QRegularExpression& pattern, const Json* value) {
  return value && value->is_string() && pattern.match(toQString(value->get_ref<const std::string&>())).hasMatch();
}

// The pointer refers into `object` and is good only while that stays alive and unchanged.
const Json* field(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The value must already be known to be a string; get_ref throws on any other type.
QString text(const Json& value) { return toQString(value.get_ref<const std::string&>()); }

[[noreturn]] void refuse(const QString& words) { throw JourneyFormatError(words); }

}  // namespace

bool isStudyJourneyUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.isRelative() || !parsed.userInfo().isEmpty()) return false;
  QString path = parsed.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  // With slashes removed and case lowered, "/Study-Journey/" is compared as "/study-journey".
  path = path.toLower();
  static const QStringList paths{QStringLiteral("/web-unified/study-journey/index.html"),
                                 QStringLiteral("/web-unified/study-journey"), QStringLiteral("/study-journey/index.html"),
                                 QStringLiteral("/study-journey")};
  // port(443) gives 443 when the address names no port, so ":443" and no port both pass and
  // ":8443" does not.
  return paths.contains(path) && parsed.scheme() == QLatin1String("https") &&
         parsed.host() == QString::fromUtf8(build::kFileServerHost) && parsed.port(443) == 443;
}

bool isStudyJourneyPageRoute(const QString& path) { return pageRoutePattern().match(path).hasMatch(); }

bool isStudyJourneyRoute(const QString& path) {
  return isStudyJourneyPageRoute(path) || legacyRoutePattern().match(path).hasMatch();
}

QString journeyText(const Json* value, qsizetype maxLength) {
  if (!value) return {};
  return textForm(*value).left(maxLength);
}

JourneyRequest JourneyRequest::parse(const Json& data, const JourneyCourse& course) {
  const QString unsupported = QStringLiteral("不支持的学习请求");
  if (!data.is_object()) refuse(unsupported);
  const Json* requestId = field(data, "requestId");
  const Json* owner = field(data, "expectedOwner");
  const Json* path = field(data, "path");
  const Json* body = field(data, "body");
  // Each null test stands before the use of its pointer, so the order matters. The owner only has
  // to be a string here; JourneyHost compares it with its own key.
  if (!matches(requestIdPattern(), requestId) || !owner || !owner->is_string() || !path || !path->is_string() ||
      !isStudyJourneyRoute(text(*path)) || !body || !body->is_object()) {
    refuse(unsupported);
  }
  const Json* subjectId = field(*body, "subjectId");
  // A missing or null subject is accepted, as the course's own id is written into the new body
  // either way.
  if (subjectId && !subjectId->is_null() && *subjectId != Json(toStd(course.subjectId))) {
    refuse(QStringLiteral("学习科目不一致"));
  }
  JourneyRequest request{text(*requestId), text(*path), text(*owner), Json::object()};
  request.body["subjectId"] = toStd(course.subjectId);
  if (request.path == QLatin1String("content")) {
    const Json* version = field(*body, "version");
    // JSON integers are held as signed or unsigned, and each is read in its own type so that a
    // very large value does not wrap to a negative one. 1 passes; 0, -1, 1.0 and "1" are refused.
    const bool positive = version && version->is_number_integer() &&
                          (version->is_number_unsigned() ? version->get<std::uint64_t>() > 0 : version->get<std::int64_t>() > 0);
    if (!positive) refuse(QStringLiteral("内容版本无效"));
    request.body["version"] = *version;
    // The field carries the course key, such as "software", and not the course's hexadecimal
    // content id.
    request.body["contentId"] = toStd(course.key);
  } else if (request.path == QLatin1String("events/batch")) {
    const Json* deviceId = field(*body, "deviceId");
    const Json* events = field(*body, "events");
    // A batch holds 1 to 100 events. The events themselves are passed on without being looked
    // into.
    if (!matches(deviceIdPattern(), deviceId) || !events || !events->is_array() || events->empty() ||
        events->size() > journey_limits::kMaxEvents) {
      refuse(QStringLiteral("学习记录格式无效"));
    }
    request.body["deviceId"] = *deviceId;
    request.body["events"] = *events;
  } else if (request.path == QLatin1String("search")) {
    request.body["q"] = toStd(journeyText(field(*body, "q"), journey_limits::kSearchText));
    const Json* limit = field(*body, "limit");
    // An integer goes on unchanged, whatever its sign or size; a missing limit or one such as "20"
    // in quotes becomes 0.
    request.body["limit"] = limit && limit->is_number_integer() ? *limit : Json(0);
  } else if (request.path == QLatin1String("knowledge-points")) {
    // Text that is too long is cut, not refused: the id to 64 units and the name to 160.
    request.body["id"] = toStd(journeyText(field(*body, "id"), journey_limits::kKnowledgePointId));
    request.body["name"] = toStd(journeyText(field(*body, "name"), journey_limits::kKnowledgePointName));
  }
  // Paths without a branch above, such as "home" or "bootstrap", carry the subject id alone.
  return request;
}

}  // namespace pellbrook
