#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/main_shell/main_shell_tab_analytics.h"

namespace pellbrook {

// The main shell's tab bar: which branches show as tabs (from the server's
// video switch and the current subject), which tab is selected, and what a tab
// press does. A hidden branch that is current is left for "/home" once, at the
// end of the frame.
class MainShellModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)

 public:
  explicit MainShellModel(QObject* parent = nullptr);
  // Tests: this container's server configuration and subject.
  MainShellModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  QVariantList tabs() const;
  int selectedIndex() const;
  QVector<int> visibleBranches() const { return visible_; }

  Q_INVOKABLE void pressTab(int position);

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void routerChanged();
  void changed();

 private:
  void connectSources();
  void rebuild();

  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
  std::vector<state::Subscription> subscriptions_;
  QMetaObject::Connection routerConnection_;
  QVector<int> visible_{1, 0, 3, 4, 5};
  bool showGuide_ = false;
  bool showVideo_ = false;
  bool redirectScheduled_ = false;
  MainShellTabAnalytics tabAnalytics_{[this] { return MainShellTabAnalytics::commonContext(container_.get()); }};
};

}  // namespace pellbrook
