#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/page_model/page_model.h"

namespace pellbrook {

// Keeps the main shell covered until the question database is prepared and
// the current subject restored; a failure (or no subject at all) offers a
// retry that runs both again. While it covers the shell, back is refused.
class DataInitializationGateModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(QString stageText READ stageText NOTIFY changed)
  Q_PROPERTY(int finishedSteps READ finishedSteps NOTIFY changed)

 public:
  explicit DataInitializationGateModel(QObject* parent = nullptr);
  explicit DataInitializationGateModel(std::shared_ptr<state::Container> container, AppRouter* router = nullptr,
                                       QObject* parent = nullptr);
  ~DataInitializationGateModel() override;

  bool ready() const { return ready_; }
  bool failed() const { return failed_; }
  QString stageText() const;
  int finishedSteps() const;

  Q_INVOKABLE void retry();

 signals:
  void changed();

 protected:
  void pageReady() override { watch(); }
  void routerReplaced(AppRouter* previous) override;

 private:
  void watch();
  void update();
  void holdBackWhileCovered();

  bool ready_ = false;
  bool failed_ = false;
};

}  // namespace pellbrook
