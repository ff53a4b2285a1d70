#include "ui/pages/profile/account_deletion_page_model.h"

#include <QVariantMap>

#include "core/config/build_settings.h"

namespace pellbrook {

QString AccountDeletionPageModel::customerServiceUrl() { return QString::fromUtf8(build::kCustomerServiceUrl); }

void AccountDeletionPageModel::openCustomerService() {
  if (!router()) return;
  router()->push(QStringLiteral("/webview"), QVariantMap{{QStringLiteral("url"), customerServiceUrl()},
                                                        {QStringLiteral("title"), QStringLiteral("客服中心")}});
}

}  // namespace pellbrook
