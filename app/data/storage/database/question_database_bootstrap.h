#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "data/sqlite/database_failures.h"

namespace pellbrook {

class SqliteConnection;
class SqliteDatabase;

// Finds or creates `question.db` in the data folder before anything opens it:
// an existing file is used as it is; otherwise a legacy question bank is
// migrated, or else the seed shipped with the app is copied.
class QuestionDatabaseBootstrap {
 public:
  // Repaired: a file marked damaged while in use was set aside and seeded again.
  enum class Outcome { Existing, Migrated, Seeded, Repaired };

  // The path of a prepared question.db. Callers that ask while a preparation
  // runs share it.
  static QCoro::Task<QString> ensureMainDatabaseReady();
  // ensureMainDatabaseReady(), then opens the file read-write. A file that
  // turns out to be damaged is moved aside and prepared again from the seed.
  static QCoro::Task<std::shared_ptr<SqliteDatabase>> openMainDatabase();
  // Opens a prepared runtime file read-write and probes it (see openMainDatabase).
  // `afterProbe` runs next on the database's thread, in the same step.
  static QCoro::Task<std::shared_ptr<SqliteDatabase>> openRuntimeDatabase(
      QString path, std::function<void(SqliteConnection&)> afterProbe = {});

  // The work done under the preparation lock: what one process does, start to end.
  static Outcome prepareBlocking(const QString& runtimePath);
  // Under the lock: moves a damaged runtime file aside and copies the seed again.
  static void replaceDamagedBlocking(const QString& runtimePath);
  // Damage found in question.db marks it for a new seed at the next start, and
  // the user reads that in the message; a full disk names the folder.
  static DatabaseFailurePolicy failurePolicy(const QString& runtimePath);
  // Legacy question banks in the order they are tried.
  static QStringList legacyDatabaseCandidates(const QString& runtimePath);
};

// Path equality by the platform's rules (case-insensitive on Windows).
bool sameFilePath(const QString& a, const QString& b);
// The candidates without duplicates and without the runtime file itself, in order.
QStringList distinctCandidatesExcept(const QStringList& candidates, const QString& runtimePath);

}  // namespace pellbrook
