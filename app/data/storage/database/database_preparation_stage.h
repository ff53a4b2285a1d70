#pragma once

#include <QObject>
#include <QString>

namespace pellbrook {

// Progress of the question database preparation, in order; the data
// initialisation gate compares stages by position.
class DatabasePreparationProgress : public QObject {
  Q_OBJECT
  Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
  Q_PROPERTY(QString stageText READ stageText NOTIFY stageChanged)

 public:
  enum Stage { Preparing = 0, Validating, Indexing, Ready };
  Q_ENUM(Stage)

  Stage stage() const { return stage_; }
  QString stageText() const { return textOf(stage_); }
  // "DatabasePreparationStage.preparing" and so on.
  static QString textOf(Stage stage);

  // Safe from any thread: a change made off the object's thread is delivered
  // to it in order, before anything that thread posts afterwards.
  void set(Stage stage);

 signals:
  void stageChanged(Stage stage);

 private:
  friend DatabasePreparationProgress& databasePreparationStage();
  DatabasePreparationProgress() = default;
  void apply(Stage stage);
  Stage stage_ = Preparing;
};

using DatabasePreparationStage = DatabasePreparationProgress::Stage;

// The one process-wide stage value, created as `Preparing`.
DatabasePreparationProgress& databasePreparationStage();

}  // namespace pellbrook
