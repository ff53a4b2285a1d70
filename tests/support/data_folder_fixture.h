#pragma once

// A private data folder for database tests: LOCALAPPDATA points into a fresh
// temporary folder, the legacy folders are sub-folders of it, log lines are
// captured, and the preparation stage's changes are recorded.

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "data/storage/database/database_locations.h"
#include "data/storage/database/database_preparation_stage.h"

namespace pellbrook::test {

class DataFolderFixture {
 public:
  DataFolderFixture();
  ~DataFolderFixture();
  DataFolderFixture(const DataFolderFixture&) = delete;
  DataFolderFixture& operator=(const DataFolderFixture&) = delete;

  // The app's writable data folder (not created).
  QString dataDir() const;
  QString runtimeQuestionDb() const { return dataDir() + QStringLiteral("/question.db"); }
  QString runtimeUserDb() const { return dataDir() + QStringLiteral("/user_data.db"); }
  // A path inside the temporary root ("documents/question.db").
  QString path(const QString& relative) const;
  QString documentsDir() const { return path(QStringLiteral("documents")); }
  QString supportDir() const { return path(QStringLiteral("support")); }
  QString databasesDir() const { return path(QStringLiteral("databases")); }

  // Replaces the seed bytes the preparation copies.
  void setSeed(QByteArray bytes);
  void setLocations(DatabaseLocations locations);
  DatabaseLocations locations() const { return locations_; }

  const QStringList& logLines() const { return *lines_; }
  bool logged(const QString& part) const;
  std::vector<DatabasePreparationStage> stages() const { return *stages_; }

 private:
  QTemporaryDir root_;
  QByteArray previousLocalAppData_;
  bool hadLocalAppData_;
  DatabaseLocations locations_;
  std::shared_ptr<QStringList> lines_ = std::make_shared<QStringList>();
  std::shared_ptr<std::vector<DatabasePreparationStage>> stages_ =
      std::make_shared<std::vector<DatabasePreparationStage>>();
  QMetaObject::Connection stageConnection_;
};

// The seed shipped with the app.
QByteArray seedDatabaseBytes();
// Creates (or replaces) a SQLite file and runs `sql` on it.
void writeDatabase(const QString& path, const QString& sql);
// A question bank with the seed's tables and no rows, plus `sql`.
void writeQuestionBank(const QString& path, const QString& sql = {});
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// A copy of `bytes` with one page in the middle overwritten: a damaged database.
QByteArray damagedDatabase(const QByteArray& bytes);

}  // namespace pellbrook::test
