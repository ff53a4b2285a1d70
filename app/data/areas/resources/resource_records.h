#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {

// One resource of the market: a cloud-disk share whose address (`yunPath`,
// `yunPwd`) the server shows only to its buyers and its uploader.
struct ResourceItem {
  QString id{};
  QString title{};
  QString showContent{};              // the introduction under the title
  std::optional<QString> yunPath{};   // the share's address
  std::optional<QString> yunPwd{};    // its extraction code
  QString yunCapture{};               // the screenshot: a file-server path or a full address
  double gold = 0;                  // the price; only a JSON number counts
  QString createUser{};               // the uploader's display name
  qint64 buyCout = 0;               // buyers (the server's spelling)
  std::optional<QString> orderId{};
  std::optional<QString> classId{};
  std::optional<QString> className{};

  // Every text in its text form (a number as its decimal text).
  static ResourceItem fromJson(const Json& object);
  // The twelve keys in their order, absent values as null.
  Json toJson() const;

  // Bought (or one's own): the server showed the address. Nothing else decides.
  bool isPurchased() const { return yunPath.has_value() && !yunPath->isEmpty(); }
  // The price as shown: its whole part.
  qint64 wholeGold() const;
  QString fullCaptureUrl() const;

  bool operator==(const ResourceItem&) const = default;
};

// A category of the market.
struct ResourceCategory {
  QString id{};
  QString name{};

  static ResourceCategory fromJson(const Json& object);
  bool operator==(const ResourceCategory&) const = default;
};

// The categories the pages offer when the server's cannot be read.
const std::vector<ResourceCategory>& builtInResourceCategories();

// A screenshot's address: trimmed; a full http(s) address as it is; blank
// gives ""; else the file server's files base, one "/" and the path.
QString resourceCaptureUrl(const QString& yunCapture);

}  // namespace pellbrook
