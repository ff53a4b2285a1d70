/*
 * Reads the stored consent flag once after start, then either lets the app through or shows the
 * dialog, whose answer is stored or quits. The coroutines hold a guard across each wait, since the
 * gate may be destroyed meanwhile, and publish state through `set`, which emits one `changed` for
 * all the flags.
 */
#include "ui/widgets/gates/privacy_agreement_gate_model.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTimer>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "data/storage/storage_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

PrivacyAgreementGateModel::PrivacyAgreementGateModel(QObject* parent)
    : PageModel(parent), quit_([] { QCoreApplication::quit(); }) {}

PrivacyAgreementGateModel::PrivacyAgreementGateModel(std::shared_ptr<state::Container> container,
                                                     std::function<void()> quit, QObject* parent)
    : PageModel(std::move(container), nullptr, parent), quit_(std::move(quit)) {}

void PrivacyAgreementGateModel::pageReady() {
  QTimer::singleShot(0, this, [this] { launch(ensureAgreement(), QStringLiteral("隐私协议检查")); });
}

void PrivacyAgreementGateModel::set(bool loading, bool showDialog, bool accepted) {
  loading_ = loading;
  showDialog_ = showDialog;
  accepted_ = accepted;
  emit changed();
}

QCoro::Task<> PrivacyAgreementGateModel::ensureAgreement() {
  // The flag is raised before the first wait, so a second call returns even while the first is
  // still saving.
  if (checkStarted_ || !hasContainer()) co_return;
  checkStarted_ = true;
  auto alive = guardOf(this);
  auto storage = container()->read(storageServiceProvider);
  const bool stored = storage->getPrivacyAgreementAccepted();
  if (!stored) {
    try {
      co_await storage->savePrivacyAgreementAccepted(false);
    } catch (const std::exception& e) {
      // A failed write is only logged: the dialog still comes up, because `stored` was read
      // beforehand.
      LogUtils::log(QStringLiteral("⚠️ 保存隐私同意状态失败: ") + QString::fromUtf8(e.what()));
    }
  }
  if (!alive) co_return;
  set(false, !stored, stored);
}

QCoro::Task<> PrivacyAgreementGateModel::acceptAndStore() {
  auto alive = guardOf(this);
  auto storage = container()->read(storageServiceProvider);
  // Acceptance is published only after the save; if it throws, `accepted_` stays false and the
  // dialog stays up.
  co_await storage->savePrivacyAgreementAccepted(true);
  if (!alive) co_return;
  set(false, false, true);
}

void PrivacyAgreementGateModel::accept() {
  if (!hasContainer()) return;
  launch(acceptAndStore(), QStringLiteral("保存隐私同意"));
}

void PrivacyAgreementGateModel::decline() {
  // Nothing is stored: the next start asks again.
  if (quit_) quit_();
}

void PrivacyAgreementGateModel::openDocument(const QString& title, const QUrl& url) {
  LogUtils::log(QStringLiteral("🌐 _openAgreementDocument 被调用: %1, %2").arg(title, url.toString()));
  // With no listener no page would open, and no `documentClosed` would bring the dialog back, so
  // this returns before hiding it.
  if (!isSignalConnected(QMetaMethod::fromSignal(&PrivacyAgreementGateModel::documentRequested))) {
    LogUtils::log(QStringLiteral("❌ navigator 为 null"));
    return;
  }
  set(loading_, false, accepted_);
  LogUtils::log(QStringLiteral("🌐 准备跳转到 WebViewPage"));
  emit documentRequested(title, url);
}

void PrivacyAgreementGateModel::documentClosed() {
  LogUtils::log(QStringLiteral("🌐 WebViewPage 已关闭"));
  // Closing a document is not consent: the dialog returns until the user has accepted.
  if (!accepted_) set(loading_, true, accepted_);
}

}  // namespace pellbrook
