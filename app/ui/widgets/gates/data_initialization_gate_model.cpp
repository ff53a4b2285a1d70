#include "ui/widgets/gates/data_initialization_gate_model.h"

#include "core/platform/startup_milestones.h"
#include "data/providers/sqlite_provider.h"
#include "data/providers/subject_providers.h"
#include "data/services/database/database_preparation_stage.h"

namespace pellbrook {

DataInitializationGateModel::DataInitializationGateModel(QObject* parent) : PageModel(parent) {}

DataInitializationGateModel::DataInitializationGateModel(std::shared_ptr<state::Container> container,
                                                         AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

DataInitializationGateModel::~DataInitializationGateModel() {
  if (router()) router()->releaseBack(this);
}

void DataInitializationGateModel::routerReplaced(AppRouter* previous) {
  if (previous) previous->releaseBack(this);
  holdBackWhileCovered();
}

void DataInitializationGateModel::holdBackWhileCovered() {
  if (!router()) return;
  if (ready_) {
    router()->releaseBack(this);
  } else {
    router()->holdBack(this);
  }
}

void DataInitializationGateModel::watch() {
  if (!hasContainer()) return;
  connect(&databasePreparationStage(), &DatabasePreparationProgress::stageChanged, this,
          &DataInitializationGateModel::changed, Qt::UniqueConnection);
  stopListening();
  // Reading them starts the preparation and the restore.
  listen(sqliteProvider, [this](const auto&) { update(); });
  listen(initialSubjectProvider, [this](const auto&) { update(); });
  update();
}

void DataInitializationGateModel::update() {
  if (!hasContainer()) return;
  const auto database = container()->read(sqliteProvider);
  const auto subject = container()->read(initialSubjectProvider);
  const bool noSubject = database.hasData() && subject.hasData() && !subject.valueOrNull()->has_value();
  ready_ = database.hasData() && subject.hasData() && subject.valueOrNull()->has_value();
  failed_ = database.hasError() || subject.hasError() || noSubject;
  if (ready_) StartupMilestones::instance().noteDataGateOpen();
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
  if (!hasContainer()) return;
  container()->invalidate(sqliteProvider);
  container()->invalidate(initialSubjectProvider);
  update();
}

}  // namespace pellbrook
