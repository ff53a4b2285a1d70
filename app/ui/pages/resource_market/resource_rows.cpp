/*
 * Shapes resource records into the maps and strings the market shows, and hands a share to the
 * cloud-disk client. Nothing is kept between calls: rows are built from the records they are
 * given. The share text is made from the record itself, not from a row, so it carries no labels.
 */
#include "ui/pages/resource_market/resource_rows.h"

#include <QUrl>

#include "core/platform/clipboard.h"
#include "core/platform/external_links.h"
#include "core/state/container.h"

namespace pellbrook {

QVariantMap resourceRow(const ResourceItem& item) {
  const QString address = item.yunPath.value_or(QString());
  // Trimmed so that a code of blanks counts as none and its row text stays empty, without a bare
  // label.
  const QString code = item.yunPwd.value_or(QString()).trimmed();
  return QVariantMap{
      {QStringLiteral("id"), item.id},
      {QStringLiteral("title"), item.title},
      {QStringLiteral("showContent"), item.showContent},
      {QStringLiteral("createUser"), item.createUser},
      {QStringLiteral("gold"), QString::number(item.wholeGold())},
      {QStringLiteral("captureUrl"), item.fullCaptureUrl()},
      {QStringLiteral("purchased"), item.isPurchased()},
      {QStringLiteral("cloudDisk"), QStringLiteral("云盘地址:") + (address.isEmpty() ? QStringLiteral("*") : address)},
      {QStringLiteral("code"), code.isEmpty() ? QString() : QStringLiteral("提取码:") + code},
      {QStringLiteral("buyers"), QStringLiteral("购买人数: ") + QString::number(item.buyCout)},
  };
}

QVariantList resourceCategoryRows(const std::vector<ResourceCategory>& categories) {
  QVariantList rows;
  for (const ResourceCategory& c : categories) {
    rows.push_back(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
  }
  return rows;
}

QString resourceShareText(const ResourceItem& item) {
  return item.yunPath.value_or(QString()) + QStringLiteral("  ") + item.yunPwd.value_or(QString());
}

QString cloudDiskClientUrl() { return QStringLiteral("baidunetdisk://"); }

bool copyShareAndOpenCloudDisk(state::Container& container, const ResourceItem& item) {
  // Copied before the client is tried, so a false result still leaves the share on the clipboard.
  container.read(clipboardProvider)->setText(resourceShareText(item));
  const QUrl client(cloudDiskClientUrl());
  auto opener = container.read(externalLinkOpenerProvider);
  return opener->canOpen(client) && opener->open(client);
}

std::optional<ResourceItem> findResource(const std::vector<ResourceItem>& items, const QString& id) {
  for (const ResourceItem& item : items) {
    // The first match wins, and it is returned as a copy that does not depend on `items`
    // afterwards.
    if (item.id == id) return item;
  }
  return std::nullopt;
}

}  // namespace pellbrook
