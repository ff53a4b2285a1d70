/*
 * Builds the settings menu as key and title rows and turns the key of a chosen row back into a
 * navigation. The account rows and the sign-out depend on signedIn(), which reads the current
 * user's notifier afresh on each call, so a change of user only needs changed() for the bindings
 * to follow. Signing out takes two steps: requestSignOut() emits a signal so that the page can
 * ask, and confirmSignOut() launches the coroutine signOut(), which logs out and then goes to
 * /profile.
 */
#include "ui/pages/settings/settings_page_model.h"

#include <QVariantMap>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/web_page_route.h"
#include "ui/widgets/gates/agreement_links.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

// The keys are plain ASCII, so Latin-1 reads them correctly; the titles hold Chinese text in
// UTF-8, which fromLatin1 would garble.
QVariantMap row(const char* key, const char* title) {
  return {{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("title"), QString::fromUtf8(title)}};
}

}  // namespace

SettingsPageModel::SettingsPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void SettingsPageModel::pageReady() {
  // The account rows and the sign-out go as soon as the user is cleared or
  // the session turns out a guest's.
  listenToUserData(currentUserProvider, [this](const auto&) { emit changed(); });
  emit changed();  // the bindings made before the container was known
}

bool SettingsPageModel::signedIn() const {
  if (!hasContainer()) return false;
  const auto notifier = container()->read(currentUserProvider);
  // Until the session is restored, it counts as a guest's.
  return notifier->restored() && notifier->memberSignedIn();
}

QVariantList SettingsPageModel::rows() const {
  QVariantList out;
  // The password page has no other way in.
  if (signedIn()) out << row("editProfile", "修改用户信息") << row("changePassword", "修改密码");
  out << row("questionUpdate", "更新题库") << row("agreement", "用户协议") << row("privacy", "隐私政策")
      << row("about", "关于青岚题库");
  return out;
}

// The keys must match those given in rows(). An unknown key passes through every branch and does
// nothing, so a new row also needs a branch here.
void SettingsPageModel::openRow(const QString& key) {
  if (!router()) return;
  if (key == QLatin1String("editProfile")) {
    // Asked again at the tap, since the user may have been cleared after the rows were built.
    if (signedIn()) router()->push(QStringLiteral("/edit_profile"));
  } else if (key == QLatin1String("changePassword")) {
    if (signedIn()) router()->push(QStringLiteral("/settings/change_password"));
  } else if (key == QLatin1String("questionUpdate")) {
    router()->push(QStringLiteral("/question-update"));
  } else if (key == QLatin1String("agreement")) {
    pushWebPage(router(), AgreementLinks::agreementUrl().toString(), QStringLiteral("用户协议"));
  } else if (key == QLatin1String("privacy")) {
    pushWebPage(router(), AgreementLinks::privacyUrl().toString(), QStringLiteral("隐私政策"));
  } else if (key == QLatin1String("about")) {
    router()->push(QStringLiteral("/settings/about"));
  }
}

void SettingsPageModel::requestSignOut() {
  if (signingOut_ || !signedIn()) return;
  LogUtils::log(QStringLiteral("⚙️ [SettingsPage] 打开退出登录确认框"));
  emit signOutConfirmationRequested();
}

void SettingsPageModel::cancelSignOut() { LogUtils::log(QStringLiteral("⚙️ [SettingsPage] 取消退出登录")); }

void SettingsPageModel::confirmSignOut() {
  LogUtils::log(QStringLiteral("⚙️ [SettingsPage] 确认退出登录，准备关闭弹框"));
  launch(signOut(), QStringLiteral("退出登录"));
}

// confirmSignOut() launches this without a check of its own, so the flag is tested here: a second
// confirmation during a running logout ends at once.
QCoro::Task<> SettingsPageModel::signOut() {
  if (signingOut_ || !hasContainer()) co_return;
  // Taken before the first suspension, because the page can be destroyed while logout() is
  // awaited.
  auto alive = guardOf(this);
  signingOut_ = true;
  emit changed();
  LogUtils::log(QStringLiteral("⚙️ [SettingsPage] 弹框已关闭，开始执行 logout()"));
  auto notifier = container()->read(currentUserProvider);
  // Stays empty on success. A failure puts its fixed prefix in front, so the text is not empty
  // even when the friendly message is.
  QString failure;
  try {
    auto loggingOut = notifier->logout();
    co_await loggingOut;
    LogUtils::log(QStringLiteral("⚙️ [SettingsPage] logout() 执行完成，准备跳转到 /profile"));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚙️ [SettingsPage] logout() 失败: ") + pellbrook::errorText(e));
    failure = QStringLiteral("退出登录失败: ") + friendlyErrorMessage(e);
  }
  // The lines up to here use only locals and static logging after the await; from here on members
  // are written and signals emitted, which needs a living page.
  if (!alive) co_return;
  // Cleared before the outcome is handled, so that the user can ask for a sign-out again after a
  // failure.
  signingOut_ = false;
  emit changed();
  if (!failure.isEmpty()) {
    showFailure(failure);
    co_return;
  }
  if (router()) {
    router()->go(QStringLiteral("/profile"));
    LogUtils::log(QStringLiteral("⚙️ [SettingsPage] 已调用 context.go(/profile)"));
  }
}

}  // namespace pellbrook
