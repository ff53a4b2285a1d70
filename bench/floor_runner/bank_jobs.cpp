// The question bank: a practice set and a chapter read by the app beside the
// same rows through the bare C API, and the first start's preparation beside
// the same work done by cp and the sqlite3 shell.
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include "core/state/provider.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/database/database_index_manager.h"
#include "data/storage/database/database_locations.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "floor_bank.h"
#include "../synthetic_bank.h"

using namespace pellbrook;

namespace floor_runner {
namespace {

// Built by the first bankFor() call and shared by the rows until releaseBank(). Later calls get
// this same bank even when their settings differ.
std::unique_ptr<Bank> shared;

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK) throw JobFailed(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Reads every column of the current row as stored; the sum keeps the reads.
qint64 touchRow(sqlite3_stmt* statement) {
  qint64 sum = 0;
  const int columns = sqlite3_column_count(statement);
  for (int i = 0; i < columns; ++i) {
    switch (sqlite3_column_type(statement, i)) {
      case SQLITE_INTEGER: sum += sqlite3_column_int64(statement, i); break;
      case SQLITE_TEXT: {
        // The text is fetched before its byte count, the order SQLite recommends, because fetching
        // may convert the value and change its length. Reading the first byte touches the content
        // as well as the length.
        const unsigned char* text = sqlite3_column_text(statement, i);
        sum += sqlite3_column_bytes(statement, i) + (text ? text[0] : 0);
        break;
      }
      // Real, blob and null columns add nothing to the sum.
      default: break;
    }
  }
  return sum;
}

int stepAll(sqlite3_stmt* statement) {
  int rows = 0;
  // Volatile, so that the compiler cannot drop the column reads whose sum nobody uses.
  volatile qint64 sum = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    sum = sum + touchRow(statement);
    ++rows;
  }
  // Leaves the statement ready for the next timed run and ends its read of the database; the
  // bindings stay until they are replaced.
  sqlite3_reset(statement);
  return rows;
}

}  // namespace

// The statements go before their connection, since sqlite3_close_v2 keeps a connection alive until
// its last statement is finalized. The three SQLite calls accept null.
Bank::~Bank() {
  sqlite3_finalize(setStatement);
  sqlite3_finalize(chapterStatement);
  sqlite3_close_v2(raw);
  if (questions) questions->close();
  if (user) user->close();
}

// SQLite numbers parameters from 1, hence the + 1. SQLITE_STATIC makes it keep the pointers
// without copying, which holds because setIdsUtf8 belongs to the bank and must not change while
// the statement runs. An IN list promises no row order, so the result is judged by its count
// alone, and an id listed twice would bring its row only once.
int Bank::rawSet() {
  for (size_t i = 0; i < setIdsUtf8.size(); ++i) {
    sqlite3_bind_text(setStatement, int(i) + 1, setIdsUtf8[i].constData(), int(setIdsUtf8[i].size()), SQLITE_STATIC);
  }
  return stepAll(setStatement);
}

// The two byte arrays are bound without a copy and live just until this call returns, so both
// parameters are bound again on each call before stepping.
int Bank::rawChapter() {
  const QByteArray subject = subjectId.toUtf8();
  const QByteArray chapter = chapterId.toUtf8();
  sqlite3_bind_text(chapterStatement, 1, subject.constData(), int(subject.size()), SQLITE_STATIC);
  sqlite3_bind_text(chapterStatement, 2, chapter.constData(), int(chapter.size()), SQLITE_STATIC);
  return stepAll(chapterStatement);
}

Bank& bankFor(const Settings& settings) {
  if (shared) return *shared;
  auto bank = std::make_unique<Bank>();
  const QString folder = settings.workFolder + QStringLiteral("/bank");
  QDir().mkpath(folder);
  bank->seedPath = folder + QStringLiteral("/seed.db");
  std::fprintf(stderr, "floor: generating a %d-question bank ...\n", settings.questions);
  bench_support::buildSyntheticBank(bank->seedPath, settings.questions);
  QFile seedFile(bank->seedPath);
  if (!seedFile.open(QIODevice::ReadOnly)) throw JobFailed("cannot read the generated bank");
  // Kept in memory so that appPrepare() can hand over the seed without reading the file during its
  // timed start.
  bank->seedBytes = seedFile.readAll();

  // The reading rows use this copy, so seed.db stays as generated for the cp in cliPrepare().
  bank->preparedPath = folder + QStringLiteral("/question.db");
  QFile::copy(bank->seedPath, bank->preparedPath);
  bank->questions = bench_support::openIndexed(bank->preparedPath);
  bank->user = wait(SqliteDatabase::open(folder + QStringLiteral("/user_data.db"),
                                         SqliteDatabase::Mode::ReadWriteCreate, UserDatabaseBootstrap::prepareSchema));

  bank->setIds = bench_support::scatteredSetIds(settings.setSize, settings.questions);
  // Converted ahead of time, so the raw side's timing holds no UTF-16 to UTF-8 work.
  for (const QString& id : bank->setIds) bank->setIdsUtf8.push_back(id.toUtf8());
  bank->subjectId = QStringLiteral("s0");
  bank->chapterId = QStringLiteral("s0-c3");

  // The floor's connection: the same file, opened and tuned as the app opens it.
  check(sqlite3_open_v2(bank->preparedPath.toUtf8().constData(), &bank->raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
        bank->raw, "open");
  // The map size is 256 * 1024 * 1024 bytes, 256 MiB. A negative cache size counts KiB instead of
  // pages, so -16384 means 16 MiB.
  sqlite3_exec(bank->raw, "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384;", nullptr, nullptr, nullptr);
  QByteArray setSql = "SELECT * FROM Question WHERE id IN (";
  // One placeholder per id: a set size of 3 gives "IN (?,?,?)". The statement therefore fits only
  // sets of exactly this size.
  for (int i = 0; i < settings.setSize; ++i) setSql += i ? ",?" : "?";
  setSql += ')';
  // Prepared once, outside the timed part, so the raw rows measure binding and stepping without
  // SQL compilation. The persistent flag tells SQLite that the statement will be kept for long and
  // reused.
  check(sqlite3_prepare_v3(bank->raw, setSql.constData(), int(setSql.size()), SQLITE_PREPARE_PERSISTENT,
                           &bank->setStatement, nullptr),
        bank->raw, "prepare");
  const QByteArray chapterSql = "SELECT * FROM Question WHERE subjectid = ? AND chapterid = ?";
  check(sqlite3_prepare_v3(bank->raw, chapterSql.constData(), int(chapterSql.size()), SQLITE_PREPARE_PERSISTENT,
                           &bank->chapterStatement, nullptr),
        bank->raw, "prepare");
  // Published only when every step has succeeded: an exception above destroys the half-built bank
  // and leaves `shared` empty, so the next call starts over.
  shared = std::move(bank);
  return *shared;
}

// Closes the connections through ~Bank(). References from bankFor() are invalid afterwards, and a
// further bankFor() call would generate a new bank.
void releaseBank() { shared.reset(); }

namespace {

// What a practice session reads of a set: the questions in the given order,
// as stored (their options are decoded when a question is shown). Timed until
// the set is in the caller's hands; freeing it later is not part of loading it.
double appSet(Bank& bank, const Settings& settings) {
  QuestionServiceSqlite questions(bank.questions);
  std::vector<Question> set;
  const double ms = timeMs([&] { set = wait(questions.getByIdsInOrder(bank.setIds)); });
  if (set.size() != size_t(settings.setSize)) throw JobFailed("incomplete set");
  return ms;
}

// The same set with the options of every question decoded, as sets were read
// before options were decoded when shown (the mock exam still reads its paper so).
double appSetWithOptions(Bank& bank, const Settings& settings) {
  QuestionServiceSqlite questions(bank.questions);
  QuestionsWithOptions set;
  const double ms = timeMs([&] { set = wait(questions.getByIdsInOrderWithOptions(bank.setIds)); });
  if (set.questions.size() != size_t(settings.setSize) || set.options.size() != set.questions.size()) {
    throw JobFailed("incomplete set");
  }
  return ms;
}

// The vector is declared outside the timed lambda, so freeing the questions is not measured. The
// chapter's size is not known beforehand, so the check only rules out a run that read nothing.
double appChapter(Bank& bank) {
  QuestionServiceSqlite questions(bank.questions);
  std::vector<Question> chapter;
  const double ms =
      timeMs([&] { chapter = wait(questions.getAllByFiltered(QuestionSelection::byChapter(bank.subjectId, bank.chapterId))); });
  if (chapter.empty()) throw JobFailed("empty chapter");
  return ms;
}

double appChapterWithOptions(Bank& bank) {
  QuestionServiceSqlite questions(bank.questions);
  QuestionsWithOptions set;
  const double ms = timeMs([&] {
    set = wait(questions.getAllByFilteredWithOptions(QuestionSelection::byChapter(bank.subjectId, bank.chapterId)));
  });
  if (set.questions.empty()) throw JobFailed("empty chapter");
  return ms;
}

// A first start: seed copy, check, rename, open, indexes.
double appPrepare(Bank& bank, const Settings& settings, int run) {
  // The seed comes from the bank's memory through the same hook the app uses, so the timed part
  // covers the preparation and not the generation of a bank.
  DatabaseLocations locations;
  locations.loadSeed = [&bank] { return bank.seedBytes; };
  DatabaseLocations::setForTesting(locations);
  // Each run gets a folder of its own, so a database left by an earlier run is not picked up in
  // place of a first start.
  const QString folder = settings.workFolder + QStringLiteral("/prepare-app-%1").arg(run);
  QDir().mkpath(folder);
  const QByteArray previous = qgetenv("LOCALAPPDATA");
  qputenv("LOCALAPPDATA", folder.toUtf8());
  // A new container per run, so no provider state carries over from the run before.
  auto container = std::make_unique<state::Container>();
  const double ms = timeMs([&] {
    DatabaseHandle db = wait(state::awaitFuture(*container, sqliteProvider));
    if (!db) throw JobFailed("no database");
  });
  // Disposal comes after the timing and before the folder is removed, because a database file that
  // is still open cannot be deleted on Windows.
  container->dispose();
  container.reset();
  qputenv("LOCALAPPDATA", previous);
  DatabaseLocations::setForTesting(std::nullopt);
  QDir(folder).removeRecursively();
  return ms;
}

double cliPrepare(Bank& bank, const Settings& settings, int run) {
  const QString target = settings.workFolder + QStringLiteral("/prepare-cli-%1.db").arg(run);
  const QString script = QStringLiteral("PRAGMA quick_check; ") +
                         DatabaseIndexManager::createStatements().join(QStringLiteral("; ")) + QLatin1Char(';');
  const double ms = timeMs([&] {
    runTool(QStringLiteral("cp"), {bank.seedPath, target});
    const QByteArray out = runTool(QStringLiteral("sqlite3"), {target, script});
    // quick_check prints a single "ok" row for a sound database, and CREATE INDEX prints nothing
    // on success, so the output must begin with it.
    if (!out.trimmed().startsWith("ok")) throw JobFailed("quick_check of the copy failed");
  });
  QFile::remove(target);
  return ms;
}

}  // namespace

std::vector<Row> bankRows(const Settings& settings) {
  // The closures below run after this function has returned and keep only this pointer, so the
  // settings object must outlive the rows.
  const Settings* s = &settings;
  // Shared by both closures of the prepare row and increased before each run, so app and shell
  // runs draw from one number sequence and no folder or file name repeats.
  auto runs = std::make_shared<int>(0);
  std::vector<Row> rows;
  // bankFor() is called before the timer starts; otherwise the first run would include generating
  // the bank.
  auto rawSet = [s] {
    Bank& bank = bankFor(*s);
    return timeMs([&] {
      if (bank.rawSet() != s->setSize) throw JobFailed("incomplete raw set");
    });
  };
  auto rawChapter = [s] {
    Bank& bank = bankFor(*s);
    return timeMs([&] { bank.rawChapter(); });
  };
  rows.push_back({QStringLiteral("set"),
                  QStringLiteral("a %1-question set of a %2-question bank (questions in order, as stored)")
                      .arg(settings.setSize)
                      .arg(settings.questions),
                  QStringLiteral("the same rows through the sqlite3 C API"), QStringLiteral("ms"), 1.2,
                  [s] { return appSet(bankFor(*s), *s); }, rawSet, Cpus::One});
  // No screen reads a set or a chapter with every option decoded (each
  // question's are decoded when it is shown): the two are figures.
  rows.push_back({QStringLiteral("set-options"), QStringLiteral("the same set, every question's options decoded"),
                  QStringLiteral("the same"), QStringLiteral("ms"), 0,
                  [s] { return appSetWithOptions(bankFor(*s), *s); }, rawSet, Cpus::One});
  rows.push_back({QStringLiteral("chapter"), QStringLiteral("one chapter's questions (as stored)"),
                  QStringLiteral("the same rows through the sqlite3 C API"), QStringLiteral("ms"), 1.5,
                  [s] { return appChapter(bankFor(*s)); }, rawChapter, Cpus::One});
  rows.push_back({QStringLiteral("chapter-options"), QStringLiteral("the same chapter, every question's options decoded"),
                  QStringLiteral("the same"), QStringLiteral("ms"), 0,
                  [s] { return appChapterWithOptions(bankFor(*s)); }, rawChapter, Cpus::One});
  // The floor side includes starting two processes, cp and sqlite3, as both run inside its timer.
  rows.push_back({QStringLiteral("prepare"),
                  QStringLiteral("database preparation of the %1-question bank").arg(settings.questions),
                  QStringLiteral("cp + PRAGMA quick_check + the same CREATE INDEX in the sqlite3 shell"),
                  QStringLiteral("ms"), 1.0, [s, runs] { return appPrepare(bankFor(*s), *s, ++*runs); },
                  [s, runs] { return cliPrepare(bankFor(*s), *s, ++*runs); }});
  return rows;
}

}  // namespace floor_runner
