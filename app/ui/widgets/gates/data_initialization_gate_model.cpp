#include "ui/widgets/gates/data_initialization_gate_model.h"

#include "app_bootstrap/app_bootstrap.h"
#include "data/providers/sqlite_provider.h"
#include "data/providers/subject_providers.h"
#include "data/services/database/database_preparation_stage.h"

namespace pellbrook {

DataInitializationGateModel::DataInitializationGateModel(QObject* parent) : QObject(parent) {}

DataInitializationGateModel::DataInitializationGateModel(std::shared_ptr<state::Container> container,
                                                         AppRouter* router, QObject* parent)
    : QObject(parent), container_(std::move(container)), router_(router) {
  watch();
}

DataInitializationGateModel::~DataInitializationGateModel() {
  if (router_) router_->releaseBack(this);
}

void DataInitializationGateModel::componentComplete() {
  if (AppBootstrap* bootstrap = AppBootstrap::mounted()) {
    if (!container_) container_ = bootstrap->sharedContainer();
    if (!router_) setRouter(bootstrap->router());
  }
  watch();
}

void DataInitializationGateModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  if (router_) router_->releaseBack(this);
  router_ = router;
  holdBackWhileCovered();
  emit routerChanged();
}

void DataInitializationGateModel::holdBackWhileCovered() {
  if (!router_) return;
  if (ready_) {
    router_->releaseBack(this);
  } else {
    router_->holdBack(this);
  }
}

void DataInitializationGateModel::watch() {
  if (!container_ || container_->isDisposed()) return;
  connect(&databasePreparationStage(), &DatabasePreparationProgress::stageChanged, this,
          &DataInitializationGateModel::changed, Qt::UniqueConnection);
  subscriptions_.clear();
  // Reading them starts the preparation and the restore.
  subscriptions_.push_back(container_->listen(sqliteProvider, [this](const auto&) { update(); }));
  subscriptions_.push_back(container_->listen(initialSubjectProvider, [this](const auto&) { update(); }));
  update();
}

void DataInitializationGateModel::update() {
  if (!container_ || container_->isDisposed()) return;
  const auto database = container_->read(sqliteProvider);
  const auto subject = container_->read(initialSubjectProvider);
  const bool noSubject = database.hasData() && subject.hasData() && !subject.valueOrNull()->has_value();
  ready_ = database.hasData() && subject.hasData() && subject.valueOrNull()->has_value();
  failed_ = database.hasError() || subject.hasError() || noSubject;
  holdBackWhileCovered();
  emit changed();
}

QString DataInitializationGateModel::stageText() const {
  switch (databasePreparationStage().stage()) {
    case DatabasePreparationStage::Preparing: return QStringLiteral("正在准备本地题库");
    case DatabasePreparationStage::Validating: return QStringLiteral("正在检查题库完整性");
    case DatabasePreparationStage::Indexing: return QStringLiteral("正在整理题目索引");
    case DatabasePreparationStage::Ready: break;
  }
  return QStringLiteral("正在读取科目信息");
}

int DataInitializationGateModel::finishedSteps() const {
  return databasePreparationStage().stage() == DatabasePreparationStage::Preparing ? 0 : 1;
}

void DataInitializationGateModel::retry() {
  if (!container_ || container_->isDisposed()) return;
  container_->invalidate(sqliteProvider);
  container_->invalidate(initialSubjectProvider);
  update();
}

}  // namespace pellbrook
