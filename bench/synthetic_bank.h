#pragma once

// The generated question bank that the benchmarks and the floor runner read.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

#include "core/config/build_settings.h"
#include "data/storage/database/database_index_manager.h"
#include "data/sqlite/sqlite_database.h"
#include "seed_builder/seed_bank_builder.h"
#include "task_wait.h"

namespace bench_support {

// A bank of `questions` generated questions at `path`: the build's seed schema,
// its analyses enciphered with the build's content key.
inline void buildSyntheticBank(const QString& path, int questions) {
  QFile schema(QStringLiteral(PELLBROOK_SEED_SCHEMA_FILE));
  if (!schema.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the seed schema");
  pellbrook::seed::setSchemaScript(QString::fromUtf8(schema.readAll()));
  pellbrook::seed::SyntheticBankOptions options;
  options.questions = questions;
  pellbrook::seed::buildSyntheticBank(path, options, QByteArray(pellbrook::build::kContentKey));
}

// The bank at `path` opened by the app and given the app's indexes.
inline std::shared_ptr<pellbrook::SqliteDatabase> openIndexed(const QString& path) {
  return wait(pellbrook::SqliteDatabase::open(path, pellbrook::SqliteDatabase::Mode::ReadWrite,
                                              &pellbrook::DatabaseIndexManager::ensureIndexesBlocking));
}

// The ids of a practice set of `size` questions spread over a bank of
// `questions`: a prime step visits it in a scattered order without repeats.
inline QStringList scatteredSetIds(int size, int questions) {
  QStringList ids;
  ids.reserve(size);
  for (int i = 0; i < size; ++i) {
    ids << QStringLiteral("syn%1").arg((qint64(i) * 7919) % questions, 6, 10, QLatin1Char('0'));
  }
  return ids;
}

// A bank of `bankSize` generated questions in a temporary folder, opened and
// indexed by the app, and a set of `setSize` of its ids spread over it.
struct IndexedBank {
  IndexedBank(int bankSize, int setSize) {
    const QString path = dir.filePath(QStringLiteral("question.db"));
    buildSyntheticBank(path, bankSize);
    questions = openIndexed(path);
    setIds = scatteredSetIds(setSize, bankSize);
  }

  QTemporaryDir dir;
  std::shared_ptr<pellbrook::SqliteDatabase> questions;
  QStringList setIds;
};

}  // namespace bench_support
