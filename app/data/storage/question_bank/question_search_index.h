#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "data/models/question_bank_models.h"

struct sqlite3;

namespace pellbrook {

class SqliteConnection;

// A full-text index of the question titles (SQLite FTS5 with trigram tokens):
// a title search reads the few rows whose titles hold the term instead of
// every title of the subject. It indexes the titles as they read (decoded
// when stored encoded), exactly what the search compares, on Question's
// rowids, kept in step by triggers on every insert, delete and title change
// (the question update writes rows one by one; nothing rewrites rowids, as the
// question bank is never vacuumed). The search still checks each candidate
// against its own rule, so the index only ever narrows the rows it reads.
class QuestionSearchIndex {
 public:
  // Recorded under `_metadata.search_index_version` once the index is built;
  // an index of another version is built again.
  static constexpr int kVersion = 2;
  // A trigram index finds terms of at least this many characters (code points).
  static constexpr int kMinimumTermLength = 3;
  // From this many titles holding the term (in any subject) the scan is used:
  // reading a subject's titles costs less than looking up that many rows.
  static constexpr int kCandidateLimit = 2000;
  static inline const QString kTable = QStringLiteral("question_title_search");

  // The index is built and current (the version is recorded).
  static bool isReady(SqliteConnection& connection);
  // Builds the index when it is not ready, in one transaction: a build that
  // fails or is interrupted leaves no index behind. Throws on failure.
  static void buildBlocking(SqliteConnection& connection);
};

// How a title search reads the rows: every title of the subject, or the
// candidates of the index.
enum class TitleSearchPath { Scan, Index };

// The subject's questions whose title, as it reads, contains `term`
// (QuestionSelection::search: ASCII letters in either case, % and _ as
// written), in the table's row order, with the fields a result list shows
// (id, title, type, right keys, subject, chapter, knowledge point, paper). Without a
// `path` the index answers when it is ready, the term is long enough for it
// and not held by most titles; the two paths give the same rows.
std::vector<Question> searchQuestionTitles(SqliteConnection& connection, const QString& subjectId,
                                           const QString& term, std::optional<TitleSearchPath> path = std::nullopt);
// The path searchQuestionTitles takes for `term` without one given.
TitleSearchPath titleSearchPathFor(SqliteConnection& connection, const QString& term);

// Builds the index of the question bank at `path` on a connection and a
// thread of its own, so neither the UI thread nor the bank's own connection
// waits for it; searches scan until it is there. stop() interrupts a build
// that is still running and waits for the thread (the next start builds it).
class QuestionSearchIndexBuilder {
 public:
  static std::shared_ptr<QuestionSearchIndexBuilder> start(const QString& path);
  ~QuestionSearchIndexBuilder();

  void waitForDone();
  void stop();

 private:
  QuestionSearchIndexBuilder();
  void run(const QString& path);

  QThreadPool pool_;
  std::mutex mutex_;
  sqlite3* running_ = nullptr;  // the building connection, for interrupting it
  std::atomic<bool> stopped_{false};
};

}  // namespace pellbrook
