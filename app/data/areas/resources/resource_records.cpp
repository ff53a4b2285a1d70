/*
 * Converts market resources and categories from the server's JSON, writes resources back, and
 * derives what is shown from them: the whole price and the screenshot's address. Fields are read
 * one by one with lenient helpers, so a field of an unexpected kind need not cost the whole
 * record.
 */
#include "data/areas/resources/resource_records.h"

#include <cmath>

#include "core/config/build_settings.h"
#include "core/json/json_fields.h"

namespace pellbrook {
namespace {

QString text(const Json& object, const char* key) { return textForm(fieldOrNull(object, key)); }

}  // namespace

ResourceItem ResourceItem::fromJson(const Json& object) {
  const Json& gold = fieldOrNull(object, "gold");
  const Json& buyers = fieldOrNull(object, "buyCout");
  ResourceItem item;
  item.id = text(object, "id");
  item.title = text(object, "title");
  item.showContent = text(object, "showContent");
  item.yunPath = lenientText(object, "yunPath");
  item.yunPwd = lenientText(object, "yunPwd");
  item.yunCapture = text(object, "yunCapture");
  // A price sent as text, such as "12", becomes 0, as does a missing one.
  item.gold = gold.is_number() ? gold.get<double>() : 0;
  item.createUser = text(object, "createUser");
  // Follows the same rule as the price, and also falls back to 0 when the number yields no
  // integer.
  item.buyCout = buyers.is_number() ? lenientInteger(buyers).value_or(0) : 0;
  item.orderId = lenientText(object, "orderId");
  item.classId = lenientText(object, "classId");
  item.className = lenientText(object, "className");
  return item;
}

Json ResourceItem::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["title"] = title.toStdString();
  json["showContent"] = showContent.toStdString();
  json["yunPath"] = textOrNull(yunPath);
  json["yunPwd"] = textOrNull(yunPwd);
  json["yunCapture"] = yunCapture.toStdString();
  json["gold"] = gold;
  json["createUser"] = createUser.toStdString();
  json["buyCout"] = buyCout;
  json["orderId"] = textOrNull(orderId);
  json["classId"] = textOrNull(classId);
  json["className"] = textOrNull(className);
  return json;
}

// Cuts toward zero: 12.9 gives 12 and -3.7 gives -3. The limit lies just under the largest qint64,
// about 9.22e18, because converting a double outside that range is undefined behaviour; such
// values, infinities and NaN give 0.
qint64 ResourceItem::wholeGold() const {
  return std::isfinite(gold) && std::abs(gold) < 9.2e18 ? static_cast<qint64>(std::trunc(gold)) : 0;
}

QString ResourceItem::fullCaptureUrl() const { return resourceCaptureUrl(yunCapture); }

ResourceCategory ResourceCategory::fromJson(const Json& object) {
  return ResourceCategory{text(object, "id"), text(object, "name")};
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<ResourceCategory>& builtInResourceCategories() {
  static const std::vector<ResourceCategory> categories{
      {QStringLiteral("1"), QStringLiteral("历年真题")}, {QStringLiteral("2"), QStringLiteral("模拟试卷")},
      {QStringLiteral("3"), QStringLiteral("学习资料")}, {QStringLiteral("4"), QStringLiteral("视频教程")},
      {QStringLiteral("5"), QStringLiteral("其他资源")},
  };
  return categories;
}

// Both "a/b.png" and " /a/b.png " end in "/qlfiles/a/b.png". Trimming comes first so that leading
// blanks cannot hide a scheme or a slash.
QString resourceCaptureUrl(const QString& yunCapture) {
  const QString path = yunCapture.trimmed();
  if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) return path;
  // Without this check a blank path would give the bare base with a slash, which looks like an
  // address but names no picture.
  if (path.isEmpty()) return {};
  const QString base = QString::fromUtf8(build::kFileServerOrigin) + QStringLiteral("/qlfiles");
  return base + (path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/") + path);
}

}  // namespace pellbrook
