/*
 * Builds the addresses of the two agreement pages from the configured file server origin, and
 * writes the log lines for their links.
 */
#include "ui/widgets/gates/agreement_links.h"

#include "core/config/build_settings.h"
#include "utils/log_utils.h"

namespace pellbrook {

QUrl AgreementLinks::agreementUrl() {
  return QUrl(QString::fromUtf8(build::kFileServerOrigin) + QStringLiteral("/ql/app_ql_agreement.html"));
}

QUrl AgreementLinks::privacyUrl() {
  return QUrl(QString::fromUtf8(build::kFileServerOrigin) + QStringLiteral("/ql/app_ql_privacy.html"));
}

void AgreementLinks::linkBuilt(const QString& label) const {
  LogUtils::log(QStringLiteral("🔗 构建链接组件: ") + label);
}

void AgreementLinks::linkTapped(const QString& label, const QUrl& url) const {
  LogUtils::log(QStringLiteral("🔗 链接被点击: ") + label);
  // Both values go into one arg call, so percent sequences in the URL are not taken for
  // placeholders.
  LogUtils::log(QStringLiteral("🔗 点击链接: %1, URL: %2").arg(label, url.toString()));
  LogUtils::log(QStringLiteral("🔗 调用 onOpen 回调"));
}

}  // namespace pellbrook
