#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json_fwd.h"

namespace pellbrook {

// One proposal on the feature-request wall, as the server sends it.
struct FeatureRequest {
  QString id;
  QString title;
  QString description;
  qint64 status = 0;
  QString userId;
  QString userName;
  QString userAvatar;
  qint64 voteCount = 0;
  qint64 commentCount = 0;
  qint64 viewCount = 0;
  QString tags;  // comma-separated; empty: none
  qint64 priority = 0;
  bool isTop = false;
  QString createTime;
  std::optional<bool> hasVoted;  // the signed-in user's; none counts as no
  std::optional<QString> adminReply;
  std::optional<QString> replyTime;

  bool voted() const { return hasVoted.value_or(false); }
  // Throws (JsonFieldError, std::invalid_argument) for a value that is not an
  // object, a required key missing or null, or a key of the wrong kind. The
  // counters take any number and keep its integer part.
  static FeatureRequest fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const FeatureRequest&) const = default;
};

// One comment under a request.
struct FeatureRequestComment {
  QString id;
  QString requestId;
  QString userId;
  QString userName;
  QString userAvatar;
  QString content;
  std::optional<QString> parentId;
  std::optional<QString> replyToUserName;
  QString createTime;

  static FeatureRequestComment fromJson(const Json& value);
  Json toJson() const;
  bool operator==(const FeatureRequestComment&) const = default;
};

// "审核中", "待处理", "进行中", "已完成", "已拒绝"; any other code "未知".
QString featureRequestStatusLabel(qint64 status);

// The sort keys of the wall's list.
namespace feature_request_sort {
inline constexpr const char* kDefault = "default";
inline constexpr const char* kHot = "hot";
inline constexpr const char* kNew = "new";
}  // namespace feature_request_sort

// Replies of the feature-request endpoints: yes only when `success` is the
// boolean true; a refusal throws a ServiceError in `message`'s words, else in
// `fallback`'s. A record that does not read fails the whole reply.
// A page of requests: `data` as a list; absent, null or not a list is none.
std::vector<FeatureRequest> readFeatureRequestList(const Json& reply);
// A request's detail: `data`, or the reply itself when there is none.
FeatureRequest readFeatureRequestDetail(const Json& reply);
// A request's comments, read like a page of requests.
std::vector<FeatureRequestComment> readFeatureRequestComments(const Json& reply);
// A call with no result (vote, comment, create).
void requireFeatureRequestSuccess(const Json& reply, const QString& fallback);

// A server time in the device's zone (shownServerTime): "yyyy-MM-dd", or
// "yyyy-MM-dd HH:mm" with `withTime`; empty for a text that does not parse.
QString featureRequestTimeText(const QString& isoTime, bool withTime);

}  // namespace pellbrook
