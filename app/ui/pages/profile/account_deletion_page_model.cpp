/*
 * Converts the UTF-8 address in the build settings to a QString and pushes it as a web page
 * through this page's router.
 */
#include "ui/pages/profile/account_deletion_page_model.h"

#include "core/config/build_settings.h"
#include "ui/navigation/web_page_route.h"

namespace pellbrook {

QString AccountDeletionPageModel::customerServiceUrl() { return QString::fromUtf8(build::kCustomerServiceUrl); }

void AccountDeletionPageModel::openCustomerService() {
  pushWebPage(router(), customerServiceUrl(), QStringLiteral("客服中心"));
}

}  // namespace pellbrook
