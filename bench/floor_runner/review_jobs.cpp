// The review of wrong answers: today's due cards found among 10,000 cards of
// one user and one of them rescheduled, through the card store, beside the
// same two statements timed by the sqlite3 shell itself.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "data/areas/spaced_review/review_card_store.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/sqlite/sqlite_database.h"
#include "floor_runner.h"

using namespace pellbrook;

namespace floor_runner {
namespace {

// The shell script below spells these three values out again, so a change here must be made there
// too.
const QString kUser = QStringLiteral("u1");
const QString kSubject = QStringLiteral("s1");
const QString kToday = QStringLiteral("2026-03-01");

// A user database of `cards` cards, due spread over 100 days around today.
struct Cards {
  QString path;
  std::shared_ptr<SqliteDatabase> db;
  std::unique_ptr<ReviewCardStore> store;
};

// The database is built on the first call and shared by both sides of the row; that call's
// settings fix the card count.
Cards& cardsFor(const Settings& settings) {
  static Cards cards = [&settings] {
    Cards made;
    made.path = QDir(settings.workFolder).filePath(QStringLiteral("review_cards.db"));
    made.db = SqliteDatabase::openBlocking(made.path, SqliteDatabase::Mode::ReadWriteCreate,
                                           UserDatabaseBootstrap::prepareSchema);
    const int count = settings.quick ? 1000 : 10000;
    // One transaction holds the inserts, so they are committed together instead of one at a time.
    wait(made.db->transaction([count](SqliteConnection& c) {
      const QDate today = QDate::fromString(kToday, Qt::ISODate);
      for (int i = 0; i < count; ++i) {
        // Days run from 50 before today to 49 after: i = 0 is due on 2026-01-10, i = 50 today and
        // i = 99 on 2026-04-19. So 51 of every 100 cards have come due.
        const QString due = today.addDays(i % 100 - 50).toString(Qt::ISODate);
        // Values go by column position. Stability runs from 1 to 120, so the shell query's bound
        // of 90 leaves out about a quarter of the cards.
        c.execute(QStringLiteral("INSERT INTO review_card VALUES (?, ?, ?, ?, 5, '2026-01-01', ?, 3, 0, '', 0)"),
                  {kUser, QStringLiteral("q%1").arg(i), kSubject, double(1 + i % 120), due});
      }
    }));
    made.store = std::make_unique<ReviewCardStore>(made.db);
    return made;
  }();
  return cards;
}

// The cards are fetched before the clock starts, so building them is not in the figure. Each run
// writes to the database that later runs and the shell read.
double appDueAndReschedule(const Settings& settings) {
  Cards& cards = cardsFor(settings);
  return timeMs([&] {
    const auto due = wait(cards.store->due(kUser, kSubject, kToday, 50));
    if (due.empty()) throw JobFailed("no due cards");
    wait(cards.store->rate(kUser, kSubject, due.front().questionId, ReviewRating::Good, kToday, 5000));
  });
}

// The same two statements in the shell, timed by its own `.timer`: the
// shell's start and the file's opening are left out.
double cliDueAndReschedule(const Settings& settings) {
  Cards& cards = cardsFor(settings);
  // Days are stored as ISO text, which sorts in date order, so dueDay can be compared as a string.
  // The user, subject, day and limit of 50 match the app's call.
  const QString script = QStringLiteral(
      ".timer on\n"
      "SELECT questionId, subjectId, stability, difficulty, lastReviewDay, dueDay, reviews, lapses, answerTimes "
      "FROM review_card WHERE userId = 'u1' AND subjectId = 's1' AND dueDay <= '2026-03-01' "
      "AND (stability IS NULL OR stability <= 90) ORDER BY dueDay, questionId LIMIT 50;\n"
      "INSERT OR REPLACE INTO review_card VALUES ('u1', 'q0', 's1', 3.1, 5, '2026-03-01', '2026-03-04', 4, 0, "
      "'5000', 0);\n");
  const QString scriptPath = QDir(settings.workFolder).filePath(QStringLiteral("review_floor.sql"));
  QFile file(scriptPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw JobFailed("cannot write the shell script");
  file.write(script.toUtf8());
  file.close();
  const QString out = QString::fromUtf8(
      runTool(QStringLiteral("sqlite3"), {cards.path, QStringLiteral(".read ") + scriptPath}));
  static const QRegularExpression realTime(QStringLiteral("Run Time: real ([0-9.]+)"));
  double seconds = 0;
  int statements = 0;
  // The times of the two statements are added: 0.002 and 0.004 seconds give 6 ms. Another count of
  // timing lines fails the job rather than passing off part of the work as the floor.
  for (auto it = realTime.globalMatch(out); it.hasNext(); ++statements) seconds += it.next().captured(1).toDouble();
  if (statements != 2) throw JobFailed("the shell did not time both statements");
  return seconds * 1000.0;
}

}  // namespace

// The lambdas hold a pointer to the caller's settings, which must outlive the rows.
std::vector<Row> reviewRows(const Settings& settings) {
  const Settings* s = &settings;
  return {{QStringLiteral("review-due"),
           QStringLiteral("today's due review cards among %1 and one rescheduled").arg(settings.quick ? 1000 : 10000),
           QStringLiteral("the same SELECT and INSERT timed by the sqlite3 shell's .timer"), QStringLiteral("ms"), 1.5,
           [s] { return appDueAndReschedule(*s); }, [s] { return cliDueAndReschedule(*s); }, Cpus::One}};
}

}  // namespace floor_runner
