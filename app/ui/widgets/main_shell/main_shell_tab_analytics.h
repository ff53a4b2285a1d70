#pragma once

#include <QObject>

#include <functional>
#include <optional>

#include "services/analytics_service.h"

namespace pellbrook {

namespace state {
class Container;
}

// Reports the main shell's tabs to analytics: focus of the shown branch after
// the shell's first frame, blur and focus when the shown branch changes, tab
// presses, and the end of the tab session when the shell goes away.
class MainShellTabAnalytics : public QObject {
  Q_OBJECT
 public:
  // `context` gives the common context at the moment of each report.
  explicit MainShellTabAnalytics(std::function<AnalyticsParams()> context, QObject* parent = nullptr);
  ~MainShellTabAnalytics() override;

  // The branch the shell shows now; the first call only remembers it.
  void showBranch(int branch);
  void pressBranch(int branch);

  // The common context from a container's current subject and user.
  static AnalyticsParams commonContext(state::Container* container);

 private:
  void focus(int branch);
  std::function<AnalyticsParams()> context_;
  std::optional<int> activeBranch_;
};

}  // namespace pellbrook
