// Opening a practice session over a set of the generated bank, until its
// first question is shown (and, the former definition, until every question's
// options are decoded), beside the raw set read through the C API; and the
// memory a large session holds, beside the stored text of its rows.
#include <QCoreApplication>

#include <malloc.h>
#include <sqlite3.h>

#include "core/platform/secure_store.h"
#include "core/state/provider.h"
#include "data/areas/attempts/exam_api_service.h"
#include "data/areas/favorites/favorite_api_service.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/secure_storage_service.h"
#include "floor_bank.h"
#include "../synthetic_bank.h"
#include "ui/pages/practice/practice_question_list_model.h"
#include "ui/pages/practice/question/practice_question_page_model.h"
#include "ui/pages/practice/session/practice_session.h"

using namespace pellbrook;

namespace floor_runner {
namespace {

// The favourites and attempt requests meet a closed port: no network.
ApiClient& offlineClient() {
  static ApiClient* client = [] {
    SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
    ApiClient::Options options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:9/qlv4");
    return new ApiClient(options);
  }();
  return *client;
}

// What the user waits for once the questions are published.
enum class Until {
  FirstShown,      // the first question's page has its title and options
  EveryDecoded,    // every question's options decoded (what publishing once took)
};

// The session's open objects, kept until the caller lets them go.
struct OpenSession {
  std::unique_ptr<state::Container> container;
  std::shared_ptr<PracticeSession> notifier;
  std::unique_ptr<PracticeQuestionListModel> rows;
  std::unique_ptr<PracticeQuestionPageModel> page;

  OpenSession() = default;
  OpenSession(OpenSession&&) = default;
  OpenSession& operator=(OpenSession&&) = default;
  ~OpenSession() {
    // What the session left for the next turns of the event loop (its console
    // lines) runs before it goes.
    QCoreApplication::processEvents();
    page.reset();
    rows.reset();
    notifier.reset();
    if (container) container->dispose();
    container.reset();
    // What was handed to deleteLater goes now, not in the next measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
};

OpenSession openSessionOf(Bank& bank, const QStringList& ids, int run, Until until, double* ms) {
  ApiClient* client = &offlineClient();
  OpenSession open;
  open.container = std::make_unique<state::Container>(std::vector<state::Override>{
      state::overrideWithValue(sqliteProvider, bank.questions),
      state::overrideWithValue(userSqliteProvider, bank.user),
      favoriteApiServiceProvider.overrideWith(
          [client](state::Ref&) { return std::make_shared<FavoriteApiService>(*client); }),
      examApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<ExamApiService>(*client); }),
  });
  PracticeSessionParams params;
  params.subjectId = bank.subjectId;
  params.title = QStringLiteral("练习");
  params.questionIds = ids;
  params.action = QStringLiteral("practice");
  params.sessionId = QString::number(run);
  QEventLoop loop;
  open.rows = std::make_unique<PracticeQuestionListModel>();
  open.page = std::make_unique<PracticeQuestionPageModel>();
  open.page->setQuestions(open.rows.get());
  const double taken = timeMs([&] {
    auto subscription = open.container->listen(practiceSessionProvider(params), [&loop](const auto& n) {
      if (!n->state().isLoading) loop.quit();
    });
    open.notifier = open.container->read(practiceSessionProvider(params));
    if (open.notifier->state().isLoading) loop.exec();
    const PracticeSessionState& state = open.notifier->state();
    if (until == Until::FirstShown) {
      open.rows->setQuestions(state.questions, {});
      open.page->setRow(state.currentIndex);
      if (open.page->titleHtml().isEmpty() || open.page->options().isEmpty()) throw JobFailed("first question not shown");
    } else {
      for (const SessionQuestion& q : state.questions) q.answers.list();
    }
  });
  if (ms) *ms = taken;
  if (open.notifier->state().questions.size() != ids.size()) throw JobFailed("incomplete practice set");
  return open;
}

double openSession(Bank& bank, int setSize, int run, Until until) {
  double ms = 0;
  {
    OpenSession open = openSessionOf(bank, bank.setIds, run, until, &ms);
    if (open.notifier->state().questions.size() != setSize) throw JobFailed("incomplete practice set");
  }
  return ms;
}

// The bytes the process's heaps hold in use (every arena and the blocks
// mapped on their own), in MB. Within one process a run reuses the pages the
// run before freed, so resident memory would count only what did not fit in
// them; the bytes in use count what the session holds whoever's pages it
// takes (on a fresh process the two agree within 5%).
double heapInUseMb() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The memory a session holds once its first question is shown: the
// difference while it is open, the session's deferred work (its console
// lines, the record's body) done.
double sessionMemory(Bank& bank, const QStringList& ids, int run) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const double before = heapInUseMb();
  OpenSession open = openSessionOf(bank, ids, run, Until::FirstShown, nullptr);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return heapInUseMb() - before;
}

// The bytes of stored text of the rows a session keeps: every text column of
// each question (the session holds whole rows), in MB.
double storedTextMb(Bank& bank, const QStringList& ids) {
  static const QByteArray sql = [] {
    QByteArrayList lengths;
    for (const char* column : {"id", "title", "content", "parse", "analysis", "rightanswer", "knowledgepointid",
                               "knowledgepoint", "testpaperid", "testpaper", "chapterid", "chapter", "subjectid"}) {
      lengths << QByteArray("IFNULL(length(CAST(Question.") + column + " AS BLOB)), 0)";
    }
    return "SELECT SUM(" + lengths.join(" + ") +
           ") FROM json_each(?) CROSS JOIN Question ON Question.id = json_each.value";
  }();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(bank.raw, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
    throw JobFailed(std::string("prepare: ") + sqlite3_errmsg(bank.raw));
  }
  const QByteArray json = "[\"" + ids.join(QStringLiteral("\",\"")).toUtf8() + "\"]";
  sqlite3_bind_text(statement, 1, json.constData(), int(json.size()), SQLITE_STATIC);
  qint64 bytes = 0;
  if (sqlite3_step(statement) == SQLITE_ROW) bytes = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  if (bytes <= 0) throw JobFailed("no stored text for the set");
  return double(bytes) / (1024.0 * 1024.0);
}

}  // namespace

std::vector<Row> practiceRows(const Settings& settings) {
  const Settings* s = &settings;
  auto runs = std::make_shared<int>(0);
  auto rawSet = [s] {
    Bank& bank = bankFor(*s);
    return timeMs([&] { bank.rawSet(); });
  };
  // A large set, as a search of a whole subject gives.
  const int largeSet = std::min(settings.quick ? 1000 : 10000, settings.questions);
  auto largeIds = std::make_shared<QStringList>(bench_support::scatteredSetIds(largeSet, settings.questions));
  return {{QStringLiteral("session"),
           QStringLiteral("opening a %1-question practice session until its first question is shown (no network)")
               .arg(settings.setSize),
           QStringLiteral("the raw set above"), QStringLiteral("ms"), 1.5,
           [s, runs] { return openSession(bankFor(*s), s->setSize, ++*runs, Until::FirstShown); }, rawSet, Cpus::One},
          {QStringLiteral("session-published"),
           QStringLiteral("the same until every question's options are decoded (the former definition, a figure: "
                          "no screen waits for it)"),
           QStringLiteral("the raw set above"), QStringLiteral("ms"), 0,
           [s, runs] { return openSession(bankFor(*s), s->setSize, ++*runs, Until::EveryDecoded); }, rawSet, Cpus::One},
          {QStringLiteral("session-memory"),
           QStringLiteral("heap memory held by a %1-question practice session once its first question is shown "
                          "(no network)")
               .arg(largeSet),
           QStringLiteral("the stored text of those rows (every text column)"), QStringLiteral("MB"), 1.5,
           [s, runs, largeIds] { return sessionMemory(bankFor(*s), *largeIds, ++*runs); },
           [s, largeIds] { return storedTextMb(bankFor(*s), *largeIds); }}};
}

}  // namespace floor_runner
