#include "ui/widgets/main_shell/main_shell_model.h"

#include <QTimer>

#include "app_bootstrap/app_bootstrap.h"
#include "core/async/guard.h"
#include "data/providers/subject_providers.h"
#include "ui/providers/server_config_provider.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

namespace pellbrook {

MainShellModel::MainShellModel(QObject* parent) : QObject(parent) {}

MainShellModel::MainShellModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {
  connectSources();
}

void MainShellModel::componentComplete() {
  if (!container_) {
    if (AppBootstrap* bootstrap = AppBootstrap::mounted()) container_ = bootstrap->sharedContainer();
  }
  connectSources();
}

void MainShellModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  emit routerChanged();
  if (container_) connectSources();
}

void MainShellModel::connectSources() {
  QObject::disconnect(routerConnection_);
  subscriptions_.clear();
  if (container_ && !container_->isDisposed()) {
    subscriptions_.push_back(container_->listen(serverConfigProvider, [this](const auto&) { rebuild(); }));
    subscriptions_.push_back(container_->listen(currentSubjectProvider, [this](const auto&) { rebuild(); }));
  }
  if (router_) {
    routerConnection_ = connect(router_, &AppRouter::stacksChanged, this, &MainShellModel::rebuild);
  }
  rebuild();
}

void MainShellModel::rebuild() {
  bool showHideInfo = false;
  QString subjectId;
  QString subjectName;
  if (container_ && !container_->isDisposed()) {
    showHideInfo = container_->read(serverConfigProvider)->state().showHideInfo;
    if (const auto& subject = container_->read(currentSubjectProvider)->subject()) {
      subjectId = subject->id;
      subjectName = subject->name;
    }
  }
  showVideo_ = shouldShowVideoTab(showHideInfo, subjectName);
  showGuide_ = shouldShowSoftwareDesignerGuideTab(subjectId, subjectName);
  visible_ = visibleMainShellBranches(showVideo_, showGuide_);

  const int current = router_ ? router_->currentBranch() : 1;
  if (router_) tabAnalytics_.showBranch(current);
  if (visible_.contains(current)) {
    redirectScheduled_ = false;
  } else if (!redirectScheduled_) {
    redirectScheduled_ = true;
    // At the end of this frame, once: back to the home branch if still hidden.
    QTimer::singleShot(0, this, [this] {
      redirectScheduled_ = false;
      if (router_ && !visible_.contains(router_->currentBranch())) router_->go(QStringLiteral("/home"));
    });
  }
  emit changed();
}

QVariantList MainShellModel::tabs() const {
  QVariantList out;
  for (int branch : visible_) {
    const MainShellTab& tab = mainShellTabs()[branch];
    out << QVariantMap{{QStringLiteral("branch"), tab.branch},
                       {QStringLiteral("label"), tab.label},
                       {QStringLiteral("icon"), tab.icon}};
  }
  return out;
}

int MainShellModel::selectedIndex() const {
  return visibleMainShellIndex(router_ ? router_->currentBranch() : 1, showGuide_, showVideo_);
}

void MainShellModel::pressTab(int position) {
  if (!router_ || position < 0 || position >= visible_.size()) return;
  const int branch = visible_[position];
  tabAnalytics_.pressBranch(branch);
  // Pressing the tab already shown takes its branch back to its first page.
  router_->goBranch(branch, branch == router_->currentBranch());
}

}  // namespace pellbrook
