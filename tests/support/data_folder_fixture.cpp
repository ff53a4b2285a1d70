/*
 * Redirects the process-wide places the database code looks at (the LOCALAPPDATA variable, the
 * database locations, the log sink) into a temporary folder and in-memory lists, and puts them
 * back on destruction. Because that state is shared by the whole process, two of these fixtures
 * should not overlap. The free functions below prepare the database files that tests place in
 * those folders.
 */
#include "support/data_folder_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "data/sqlite/sqlite_connection.h"
#include "utils/log_utils.h"

namespace pellbrook::test {

// Whether the variable was set is kept separately, since `qgetenv` returns an empty array both for
// unset and for empty.
DataFolderFixture::DataFolderFixture()
    : previousLocalAppData_(qgetenv("LOCALAPPDATA")), hadLocalAppData_(qEnvironmentVariableIsSet("LOCALAPPDATA")) {
  if (!root_.isValid()) throw std::runtime_error("no temporary folder");
  qputenv("LOCALAPPDATA", path(QStringLiteral("local")).toUtf8());
  locations_.documentsFolder = [dir = documentsDir()] { return dir; };
  locations_.supportFolder = [dir = supportDir()] { return dir; };
  locations_.databasesFolder = [dir = databasesDir()] { return dir; };
  // The seed stays the platform's own until `setSeed` replaces it.
  locations_.loadSeed = DatabaseLocations::platformDefaults().loadSeed;
  DatabaseLocations::setForTesting(locations_);
  LogUtils::setSinkForTesting([lines = lines_](const QString& line) { lines->append(line); });
  // Start each test from a finished preparation, so every change is seen.
  databasePreparationStage().set(DatabasePreparationStage::Ready);
  // Connected after the reset to Ready, so that change is not recorded. The callback holds its own
  // share of the list.
  stageConnection_ = QObject::connect(&databasePreparationStage(), &DatabasePreparationProgress::stageChanged,
                                      [stages = stages_](DatabasePreparationStage s) { stages->push_back(s); });
}

DataFolderFixture::~DataFolderFixture() {
  // The connection has no receiver object to end it, so it is cut by hand.
  QObject::disconnect(stageConnection_);
  LogUtils::setSinkForTesting(nullptr);
  DatabaseLocations::setForTesting(std::nullopt);
  if (hadLocalAppData_) {
    qputenv("LOCALAPPDATA", previousLocalAppData_);
  } else {
    qunsetenv("LOCALAPPDATA");
  }
}

QString DataFolderFixture::dataDir() const { return path(QStringLiteral("local/Ambervale/Pellbrook")); }

QString DataFolderFixture::path(const QString& relative) const { return root_.filePath(relative); }

// Swaps only the seed loader; the folders set so far are kept.
void DataFolderFixture::setSeed(QByteArray bytes) {
  locations_.loadSeed = [bytes] { return bytes; };
  DatabaseLocations::setForTesting(locations_);
}

// Replaces everything, including a seed given earlier through `setSeed`.
void DataFolderFixture::setLocations(DatabaseLocations locations) {
  locations_ = std::move(locations);
  DatabaseLocations::setForTesting(locations_);
}

bool DataFolderFixture::logged(const QString& part) const {
  for (const auto& line : *lines_) {
    if (line.contains(part)) return true;
  }
  return false;
}

QByteArray seedDatabaseBytes() { return readFile(seedDatabasePath()); }

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A short write counts as a failure too, so no test runs on a truncated file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

void writeDatabase(const QString& path, const QString& sql) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Removing the old file keeps its tables from mixing with those `sql` creates.
  QFile::remove(path);
  SqliteConnection c(path, SqliteConnection::Mode::ReadWriteCreate);
  if (!sql.isEmpty()) c.executeScript(sql);
}

void writeQuestionBank(const QString& path, const QString& sql) {
  writeFile(path, seedDatabaseBytes());
  SqliteConnection c(path, SqliteConnection::Mode::ReadWrite);
  // Deleting rows rather than creating tables keeps the seed's schema, so `sql` needs only
  // inserts.
  c.executeScript(QStringLiteral(
      "DELETE FROM Question; DELETE FROM Subject; DELETE FROM Chapter; DELETE FROM KnowledgePoint; "
      "DELETE FROM TestPaper;"));
  if (!sql.isEmpty()) c.executeScript(sql);
}

QByteArray damagedDatabase(const QByteArray& bytes) {
  QByteArray damaged = bytes;
  const qsizetype pageSize = 4096;
  const qsizetype pages = damaged.size() / pageSize;
  // Overwrite a b-tree page past the schema page with noise.
  const qsizetype start = (pages / 2) * pageSize;
  // With 10 pages, start is 5 * 4096 = 20480 and bytes 20480 to 24575 are overwritten; the size
  // stays the same. The input needs at least two full pages, or the damage would not fall past the
  // first one.
  for (qsizetype i = 0; i < pageSize; ++i) damaged[start + i] = static_cast<char>((i * 37 + 11) & 0xff);
  return damaged;
}

}  // namespace pellbrook::test
