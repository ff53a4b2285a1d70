/*
 * Derives the tab bar from three sources: the server configuration, the current subject and the
 * router's current branch. A change in one of them runs `rebuild`, which recomputes the visible
 * branches, reports the shown branch to analytics and emits `changed`; `tabs` and `selectedIndex`
 * then read the result. Tab positions and branch numbers differ, so presses are translated through
 * `visible_`.
 */
#include "ui/widgets/main_shell/main_shell_model.h"

#include <QTimer>

#include "core/async/guard.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/storage/subject_providers.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

namespace pellbrook {

MainShellModel::MainShellModel(QObject* parent) : PageModel(parent) {}

MainShellModel::MainShellModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  // The QML engine completes the elements it creates; a model built in C++ has to do it itself.
  componentComplete();
}

void MainShellModel::connectSources() {
  // This runs again when the router is replaced, so the old connection and listeners go first;
  // otherwise a change would rebuild more than once.
  QObject::disconnect(routerConnection_);
  stopListening();
  listen(serverConfigProvider, [this](const auto&) { rebuild(); });
  listen(currentSubjectProvider, [this](const auto&) { rebuild(); });
  if (router()) {
    routerConnection_ = connect(router(), &AppRouter::stacksChanged, this, &MainShellModel::rebuild);
  }
  rebuild();
}

void MainShellModel::rebuild() {
  bool showsVideoAndReviewRewards = false;
  QString subjectId;
  QString subjectName;
  if (hasContainer()) {
    showsVideoAndReviewRewards = container()->read(serverConfigProvider)->state().showsVideoAndReviewRewards;
    if (const auto& subject = container()->read(currentSubjectProvider)->subject()) {
      subjectId = subject->id;
      subjectName = subject->name;
    }
  }
  showVideo_ = shouldShowVideoTab(showsVideoAndReviewRewards, subjectName);
  showGuide_ = shouldShowSoftwareDesignerGuideTab(subjectId, subjectName);
  visible_ = visibleMainShellBranches(showVideo_, showGuide_);

  const int current = router() ? router()->currentBranch() : 1;
  if (router()) tabAnalytics_.showBranch(current);
  if (visible_.contains(current)) {
    redirectScheduled_ = false;
  } else if (!redirectScheduled_) {
    // Several rebuilds can come before the timer fires; the flag keeps them to one redirect. The
    // timer checks visibility again, as the branch may have become visible by then.
    redirectScheduled_ = true;
    // At the end of this frame, once: back to the home branch if still hidden.
    QTimer::singleShot(0, this, [this] {
      redirectScheduled_ = false;
      if (router() && !visible_.contains(router()->currentBranch())) router()->go(QStringLiteral("/home"));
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
  // The guide flag comes before the video flag here, the reverse of `visibleMainShellBranches`;
  // both are bool, so a swap would still compile.
  return visibleMainShellIndex(router() ? router()->currentBranch() : 1, showGuide_, showVideo_);
}

void MainShellModel::pressTab(int position) {
  if (!router() || position < 0 || position >= visible_.size()) return;
  // With video on and no guide, `visible_` is 1, 2, 0, 3, 4, 5, so position 2 is branch 0. The
  // number is copied because navigating can rebuild `visible_`.
  const int branch = visible_[position];
  tabAnalytics_.pressBranch(branch);
  // Pressing the tab already shown takes its branch back to its first page.
  router()->goBranch(branch, branch == router()->currentBranch());
}

}  // namespace pellbrook
