/*
 * Holds one observable stage value that other threads may set but that changes only on the
 * object's own thread. set() applies the stage directly there and otherwise queues it, so the
 * caller may still read the old stage just afterwards. Setting the current stage again emits
 * nothing.
 */
#include "data/storage/database/database_preparation_stage.h"

#include <QCoreApplication>
#include <QThread>

namespace pellbrook {

QString DatabasePreparationProgress::textOf(Stage stage) {
  switch (stage) {
    case Preparing: return QStringLiteral("DatabasePreparationStage.preparing");
    case Validating: return QStringLiteral("DatabasePreparationStage.validating");
    case Indexing: return QStringLiteral("DatabasePreparationStage.indexing");
    case Ready: return QStringLiteral("DatabasePreparationStage.ready");
  }
  return {};
}

void DatabasePreparationProgress::set(Stage stage) {
  if (QThread::currentThread() == thread()) {
    apply(stage);
  } else {
    QMetaObject::invokeMethod(this, [this, stage] { apply(stage); }, Qt::QueuedConnection);
  }
}

void DatabasePreparationProgress::apply(Stage stage) {
  if (stage == stage_) return;
  stage_ = stage;
  emit stageChanged(stage);
}

DatabasePreparationProgress& databasePreparationStage() {
  static DatabasePreparationProgress* instance = [] {
    // Created on the first caller's thread and moved from there, as moveToThread must be called
    // from the object's current thread.
    auto* p = new DatabasePreparationProgress();
    // Lives on the UI thread whoever asks first.
    if (auto* app = QCoreApplication::instance()) p->moveToThread(app->thread());
    return p;
  }();
  return *instance;
}

}  // namespace pellbrook
