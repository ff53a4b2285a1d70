#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "core/state/container.h"
#include "ui/navigation/app_router.h"

namespace pellbrook {

// Keeps the main shell covered until the question database is prepared and
// the current subject restored; a failure (or no subject at all) offers a
// retry that runs both again. While it covers the shell, back is refused.
class DataInitializationGateModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
  Q_PROPERTY(int finishedSteps READ finishedSteps NOTIFY changed)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)

 public:
  explicit DataInitializationGateModel(QObject* parent = nullptr);
  explicit DataInitializationGateModel(std::shared_ptr<state::Container> container, AppRouter* router = nullptr,
                                       QObject* parent = nullptr);
  ~DataInitializationGateModel() override;

  bool ready() const { return ready_; }
  bool failed() const { return failed_; }
  QString stageText() const;
  int finishedSteps() const;
  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);

  Q_INVOKABLE void retry();

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void changed();
  void routerChanged();

 private:
  void watch();
  void update();
  void holdBackWhileCovered();

  std::shared_ptr<state::Container> container_;
  std::vector<state::Subscription> subscriptions_;
  QPointer<AppRouter> router_;
  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace pellbrook
