/*
 * Turns the shell's branch changes and presses into analytics calls, launched without waiting for
 * them. `showBranch` compares each branch with the remembered one and sends blur before focus. The
 * context is asked for at each press or focus, so a changed subject or user shows in the next
 * report.
 */
#include "ui/widgets/main_shell/main_shell_tab_analytics.h"

#include <QTimer>

#include "core/async/launch.h"
#include "core/state/container.h"
#include "data/storage/subject_providers.h"
#include "data/session/current_user_provider.h"
#include "ui/widgets/main_shell/main_shell_tabs.h"

namespace pellbrook {
namespace {

const QString kWhat = QStringLiteral("底部标签统计");

const MainShellTab* tabOf(int branch) {
  const auto& tabs = mainShellTabs();
  // Null for a number outside the table; callers then report nothing. The pointer stays valid, as
  // the table is static.
  return branch >= 0 && branch < tabs.size() ? &tabs[branch] : nullptr;
}

}  // namespace

MainShellTabAnalytics::MainShellTabAnalytics(std::function<AnalyticsParams()> context, QObject* parent)
    : QObject(parent), context_(std::move(context)) {}

MainShellTabAnalytics::~MainShellTabAnalytics() {
  // The call runs on the analytics singleton, not on this object, and needs no context.
  launch(AnalyticsService::instance().trackBottomTabUnmount(), kWhat);
}

void MainShellTabAnalytics::showBranch(int branch) {
  if (!activeBranch_) {
    activeBranch_ = branch;
    // After the shell's first frame: whatever branch is shown by then.
    QTimer::singleShot(0, this, [this] { focus(*activeBranch_); });
    return;
  }
  // The shell calls this on every rebuild, also when only the subject or configuration changed; an
  // unchanged branch must not count as a new focus.
  if (*activeBranch_ == branch) return;
  const int previous = *activeBranch_;
  activeBranch_ = branch;
  if (const MainShellTab* tab = tabOf(previous)) {
    launch(AnalyticsService::instance().trackBottomTabBlur(tab->analyticsName), kWhat);
  }
  focus(branch);
}

void MainShellTabAnalytics::pressBranch(int branch) {
  if (const MainShellTab* tab = tabOf(branch)) {
    launch(AnalyticsService::instance().trackBottomTabPress(tab->analyticsName, context_()), kWhat);
  }
}

void MainShellTabAnalytics::focus(int branch) {
  const MainShellTab* tab = tabOf(branch);
  if (!tab) return;
  const AnalyticsParams context = context_();
  auto& analytics = AnalyticsService::instance();
  launch(analytics.trackBottomTabFocus(tab->analyticsName, context), kWhat);
  // Focusing the practice tab also counts as a home page view. The test is on the analytics name,
  // so renaming it in the tab table would stop these views.
  if (tab->analyticsName == QStringLiteral("练题")) launch(analytics.trackHomePageView(context), kWhat);
}

AnalyticsParams MainShellTabAnalytics::commonContext(state::Container* container) {
  // Without a live container the report goes out with empty parameters.
  if (!container || container->isDisposed()) return {};
  try {
    const auto& subject = container->read(currentSubjectProvider)->subject();
    const auto& user = container->read(currentUserProvider)->state();
    return AnalyticsService::buildCommonContext(subject, user ? user->id : QString());
  } catch (const std::exception&) {
    return {};  // statistics never stop the shell
  }
}

}  // namespace pellbrook
