/*
 * Fills the about page's version and build number once the opening transition is over, and passes
 * the update check and the licences link on to the update service and the router.
 */
#include "ui/pages/about/about_page_model.h"

#include "core/async/launch.h"
#include "core/platform/package_info.h"
#include "services/update/update_service.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {

AboutPageModel::AboutPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void AboutPageModel::pageReady() {
  scheduleAfterRouteTransition(this, [this]() -> QCoro::Task<> {
    const auto info = packageInfo();
    if (!info) co_return;  // unreadable: "loading..." stays
    version_ = info->version;
    buildNumber_ = info->buildNumber;
    emit changed();
  });
}

void AboutPageModel::checkForUpdates() {
  // Without a container no check starts, yet the dialog is still requested; otherwise check() is
  // called before the signal goes out.
  if (hasContainer()) launch(container()->read(updateServiceProvider)->check(), QStringLiteral("检查更新"));
  emit updateDialogRequested();
}

void AboutPageModel::openLicences() {
  if (router()) router()->push(QStringLiteral("/settings/open_source_libraries"));
}

}  // namespace pellbrook
