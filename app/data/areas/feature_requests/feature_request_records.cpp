/*
 * Turns the JSON replies of the feature-request endpoints into typed records, and records back
 * into JSON. The read functions first check that the reply reports success, which throws on a
 * refusal, and only then hand `data` to a record's fromJson. fromJson fills the fields one by one
 * and throws at the first that does not fit, so a half-read record never reaches a caller. The
 * remaining functions give the texts shown for a status code and for a server time.
 */
#include "data/areas/feature_requests/feature_request_records.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/json/json.h"
#include "core/json/json_required.h"
#include "core/time/shown_time.h"
#include "data/api/reply_reading.h"

namespace pellbrook {
namespace {

// Any number, its integer part (12.9 reads 12, -3.5 reads -3).
qint64 requiredWholeNumber(const Json& map, const char* key) {
  const Json* value = presentField(map, key);
  if (!value) throwRequiredKeyMissing(key);
  // Unsigned values must be handled first, since is_number_integer is true for them too. Above
  // 9223372036854775807 the cast to qint64 would turn the number negative, so such a value throws.
  if (value->is_number_unsigned()) {
    if (value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
      throw JsonFieldError(std::string("out of range: ") + key);
    }
    return static_cast<qint64>(value->get<std::uint64_t>());
  }
  if (value->is_number_integer()) return value->get<qint64>();
  if (!value->is_number_float()) throw JsonFieldError(std::string("not a number: ") + key);
  const double whole = std::trunc(value->get<double>());
  // Converting a double that qint64 cannot hold is undefined, so infinity, NaN and large values
  // are stopped before the cast. The limit of 9.2e18 lies a little under 2^63 (about 9.223e18), so
  // some values that would just fit are refused too.
  if (!std::isfinite(whole) || std::fabs(whole) >= 9.2e18) throw JsonFieldError(std::string("out of range: ") + key);
  return static_cast<qint64>(whole);
}

// The reply's list under `data`, each element read by `read`; no list is none.
template <class Record>
std::vector<Record> readList(const Json& reply, const QString& fallback) {
  // The success check comes before the look at the list's shape, so a refusal throws and is not
  // mistaken for an empty page.
  const Json data = requireSucceededPreferringMessage(reply, fallback);
  std::vector<Record> records;
  if (!data.is_array()) return records;
  records.reserve(data.size());
  for (const Json& element : data) records.push_back(Record::fromJson(element));
  return records;
}

}  // namespace

FeatureRequest FeatureRequest::fromJson(const Json& value) {
  requireObject(value, "feature request");
  FeatureRequest r;
  r.id = requiredText(value, "id");
  r.title = requiredText(value, "title");
  r.description = requiredText(value, "description");
  r.status = requiredWholeNumber(value, "status");
  r.userId = requiredText(value, "userId");
  r.userName = requiredText(value, "userName");
  r.userAvatar = requiredText(value, "userAvatar");
  r.voteCount = requiredWholeNumber(value, "voteCount");
  r.commentCount = requiredWholeNumber(value, "commentCount");
  r.viewCount = requiredWholeNumber(value, "viewCount");
  r.tags = requiredText(value, "tags");
  r.priority = requiredWholeNumber(value, "priority");
  r.isTop = requiredBool(value, "isTop");
  r.createTime = requiredText(value, "createTime");
  // These last three go into optionals, which keeps "not sent" apart from false or an empty text;
  // voted() is what treats none as no.
  r.hasVoted = strictBool(value, "hasVoted");
  r.adminReply = strictText(value, "adminReply");
  r.replyTime = strictText(value, "replyTime");
  return r;
}

// Writes the same keys that fromJson reads. The optionals keep their keys too, with null where
// there is no value.
Json FeatureRequest::toJson() const {
  return Json{{"id", toStd(id)},
              {"title", toStd(title)},
              {"description", toStd(description)},
              {"status", status},
              {"userId", toStd(userId)},
              {"userName", toStd(userName)},
              {"userAvatar", toStd(userAvatar)},
              {"voteCount", voteCount},
              {"commentCount", commentCount},
              {"viewCount", viewCount},
              {"tags", toStd(tags)},
              {"priority", priority},
              {"isTop", isTop},
              {"createTime", toStd(createTime)},
              {"hasVoted", valueOrNull(hasVoted)},
              {"adminReply", textOrNull(adminReply)},
              {"replyTime", textOrNull(replyTime)}};
}

// Only `parentId` and `replyToUserName` may be missing; without any other key the comment throws,
// and with it the list being read.
FeatureRequestComment FeatureRequestComment::fromJson(const Json& value) {
  requireObject(value, "feature request comment");
  FeatureRequestComment c;
  c.id = requiredText(value, "id");
  c.requestId = requiredText(value, "requestId");
  c.userId = requiredText(value, "userId");
  c.userName = requiredText(value, "userName");
  c.userAvatar = requiredText(value, "userAvatar");
  c.content = requiredText(value, "content");
  c.parentId = strictText(value, "parentId");
  c.replyToUserName = strictText(value, "replyToUserName");
  c.createTime = requiredText(value, "createTime");
  return c;
}

Json FeatureRequestComment::toJson() const {
  return Json{{"id", toStd(id)},
              {"requestId", toStd(requestId)},
              {"userId", toStd(userId)},
              {"userName", toStd(userName)},
              {"userAvatar", toStd(userAvatar)},
              {"content", toStd(content)},
              {"parentId", textOrNull(parentId)},
              {"replyToUserName", textOrNull(replyToUserName)},
              {"createTime", toStd(createTime)}};
}

// Switches on the full qint64 that the record holds. Nothing is narrowed, so a code such as
// 4294967296 reaches the default instead of wrapping to 0.
QString featureRequestStatusLabel(qint64 status) {
  switch (status) {
    case 0: return QStringLiteral("审核中");
    case 1: return QStringLiteral("待处理");
    case 2: return QStringLiteral("进行中");
    case 3: return QStringLiteral("已完成");
    case 4: return QStringLiteral("已拒绝");
    default: return QStringLiteral("未知");
  }
}

std::vector<FeatureRequest> readFeatureRequestList(const Json& reply) {
  return readList<FeatureRequest>(reply, QStringLiteral("Failed to load feature requests"));
}

FeatureRequest readFeatureRequestDetail(const Json& reply) {
  const Json data = requireSucceededPreferringMessage(reply, QStringLiteral("Failed to load feature request detail"));
  // Only null falls back to the reply itself. An empty object or a list under `data` still goes to
  // fromJson and throws there.
  return FeatureRequest::fromJson(data.is_null() ? reply : data);
}

std::vector<FeatureRequestComment> readFeatureRequestComments(const Json& reply) {
  return readList<FeatureRequestComment>(reply, QStringLiteral("Failed to load comments"));
}

// Only the throw matters: the returned data is dropped, so a successful action may carry anything
// there.
void requireFeatureRequestSuccess(const Json& reply, const QString& fallback) {
  (void)requireSucceededPreferringMessage(reply, fallback);
}

// The flag chooses the pattern only; parsing and zone conversion are left to shownServerTime,
// which is told to take a time without a zone as kServiceZone.
QString featureRequestTimeText(const QString& isoTime, bool withTime) {
  return shownServerTime(isoTime, withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"),
                         UnzonedTime::kServiceZone);
}

}  // namespace pellbrook
