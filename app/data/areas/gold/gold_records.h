#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {

// The answer to a reward claim. `awarded` false with a yes from the server:
// the reward was already given (today's online reward, for instance).
struct GoldRewardResult {
  bool awarded = false;

  bool operator==(const GoldRewardResult&) const = default;
};

// One change of the balance in the ledger.
struct GoldHistoryItem {
  QString id{};
  QString title{};
  QString scene{};
  qint64 delta = 0;         // signed change
  qint64 balanceAfter = 0;  // the balance after it
  std::optional<QDateTime> createTime{};  // in the zone sent (none: the server's)
  QString resourceTitle{};
  QString counterpartyNickName{};

  bool operator==(const GoldHistoryItem&) const = default;
};

// One page of the ledger, newest first.
struct GoldHistoryPage {
  bool hasMore = false;
  std::vector<GoldHistoryItem> items{};
};

// The ledger's whole numbers: a number cut towards zero, a decimal text, else 0.
qint64 goldInteger(const Json& value);
// An ISO 8601 date or date-time (`T` or a blank between, optional fraction and
// zone; readServerTime); none when it does not parse.
std::optional<QDateTime> goldTime(const QString& text);

GoldHistoryItem readGoldHistoryItem(const Json& object);
// `items` elements that are no objects are skipped; `hasMore` only for true.
GoldHistoryPage readGoldHistoryPage(const Json& object);

}  // namespace pellbrook
