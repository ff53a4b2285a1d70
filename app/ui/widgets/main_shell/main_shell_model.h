#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/page_model/page_model.h"
#include "ui/widgets/main_shell/main_shell_tab_analytics.h"

namespace pellbrook {

// The main shell's tab bar: which branches show as tabs (from the server's
// video switch and the current subject), which tab is selected, and what a tab
// press does. A hidden branch that is current is left for "/home" once, at the
// end of the frame.
class MainShellModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

 public:
  explicit MainShellModel(QObject* parent = nullptr);
  // Tests: this container's server configuration and subject.
  MainShellModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  QVariantList tabs() const;
  int selectedIndex() const;
  QVector<int> visibleBranches() const { return visible_; }

  Q_INVOKABLE void pressTab(int position);

 signals:
  void changed();

 protected:
  void pageReady() override { connectSources(); }
  void routerReplaced(AppRouter*) override {
    if (isReady()) connectSources();
  }

 private:
  void connectSources();
  void rebuild();

  QMetaObject::Connection routerConnection_;
  QVector<int> visible_{1, 0, 3, 4, 5};
  bool showGuide_ = false;
  bool showVideo_ = false;
  bool redirectScheduled_ = false;
  MainShellTabAnalytics tabAnalytics_{[this] { return MainShellTabAnalytics::commonContext(container().get()); }};
};

}  // namespace pellbrook
