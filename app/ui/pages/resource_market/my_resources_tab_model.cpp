/*
 * Shows the signed-in user's purchased or uploaded resources, taken from the provider that kind_
 * selects. A change in that provider runs update(), which rebuilds the cards and keeps the records
 * behind them in items_. open() finds a record there by the card's id, so the two belong together,
 * and a change of user empties both.
 */
#include "ui/pages/resource_market/my_resources_tab_model.h"

#include <QUrl>

#include "core/config/build_settings.h"
#include "data/areas/resources/resource_providers.h"
#include "ui/navigation/route_transition.h"
#include "ui/navigation/web_page_route.h"
#include "ui/pages/resource_market/resource_rows.h"
#include "utils/friendly_error.h"

namespace pellbrook {

MyResourcesTabModel::MyResourcesTabModel(QObject* parent) : PageModel(parent) {}

MyResourcesTabModel::MyResourcesTabModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                         QString kind, QObject* parent)
    : PageModel(std::move(container), router, parent), kind_(std::move(kind)) {
  componentComplete();
}

// Set the kind before the page is ready: pageReady() picks the provider to listen to once, and a
// later change does not move that listener.
void MyResourcesTabModel::setKind(const QString& kind) {
  if (kind == kind_) return;
  kind_ = kind;
  emit kindChanged();
}

QString MyResourcesTabModel::emptyText() const {
  return purchased() ? QStringLiteral("没有找到我的已购") : QStringLiteral("没有找到我的上传");
}

void MyResourcesTabModel::pageReady() {
  const auto& provider = purchased() ? purchasedResourcesProvider : uploadedResourcesProvider;
  listenToUserData(provider, [this](const auto&) { update(); });
  // Shows what the provider holds already, without waiting for its next change.
  update();
}

void MyResourcesTabModel::reload() {
  if (hasContainer()) container()->invalidate(purchased() ? purchasedResourcesProvider : uploadedResourcesProvider);
}

void MyResourcesTabModel::signedInUserChanged() {
  rows_->clear();
  items_.clear();
  emit changed();
}

void MyResourcesTabModel::update() {
  if (!hasContainer()) return;
  const auto value = container()->read(purchased() ? purchasedResourcesProvider : uploadedResourcesProvider);
  // Starts from the cards on screen, so they stay when showAsyncRows() leaves the list as it is.
  QVariantList rows = rows_->toList();
  showAsyncRows(value, resourceRow,
                [](const auto& v) { return QStringLiteral("加载失败: ") + friendlyErrorMessage(v.error()); }, rows);
  rows_->setRows(rows);
  // Replaced only when there is data, so open() still finds the last records during a reload or
  // after an error.
  if (value.hasData()) items_ = value.value();
  emit changed();
}

void MyResourcesTabModel::open(const QString& id) {
  const auto item = findResource(items_, id);
  if (!item || !hasContainer()) return;
  if (copyShareAndOpenCloudDisk(*container(), *item)) {
    showMessage(kShareCopiedText);
    return;
  }
  // One message: a second one would replace the first before it is read.
  showMessage(kShareCopiedText + QStringLiteral("；没有找到网盘，正在打开网页版..."));
  const QString share = item->yunPath.value_or(QString()).trimmed();
  const QUrl shareUrl(share, QUrl::StrictMode);
  // Only an http or https address is opened itself. An empty one, or a bare path without a scheme,
  // falls back to kCloudDiskWebUrl below.
  const bool webShare = shareUrl.isValid() && (shareUrl.scheme() == QLatin1String("https") ||
                                               shareUrl.scheme() == QLatin1String("http"));
  // A missing or blank code gives the title without the code part.
  const QString code = item->yunPwd.value_or(QString()).trimmed();
  const QString title = code.isEmpty() ? QStringLiteral("百度网盘")
                                       : QStringLiteral("百度网盘（提取码 %1）").arg(code);
  pushWebPage(router(), webShare ? share : QString::fromUtf8(build::kCloudDiskWebUrl), title);
}

}  // namespace pellbrook
