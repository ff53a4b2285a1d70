/*
 * Matches the reason code exactly, case included, to one of four banner texts, each saying that a
 * new login follows the current practice session.
 */
#include "ui/widgets/gates/logout_banner_text.h"

namespace pellbrook {

QString logoutBannerText(const QString& reason) {
  if (reason == QLatin1String("kicked")) return QStringLiteral("账号已在其他设备登录，本次练习结束后需要重新登录");
  if (reason == QLatin1String("ver_mismatch")) return QStringLiteral("账号安全状态已变更，本次练习结束后需要重新登录");
  if (reason == QLatin1String("session_revoked")) return QStringLiteral("登录已失效，本次练习结束后需要重新登录");
  return QStringLiteral("登录状态异常，本次练习结束后需要重新登录");
}

}  // namespace pellbrook
