// Opening a practice session over a set of the generated bank, until its
// first question is shown (and, the former definition, until every question's
// options are decoded), beside the raw set read through the C API.
#include <QCoreApplication>

#include "core/platform/secure_store.h"
#include "core/state/provider.h"
#include "data/api/services/api_service.h"
#include "data/providers/sqlite_provider.h"
#include "data/services/secure_storage_service.h"
#include "floor_bank.h"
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

double openSession(Bank& bank, int setSize, int run, Until until) {
  ApiClient* client = &offlineClient();
  state::Container container({
      state::overrideWithValue(sqliteProvider, bank.questions),
      state::overrideWithValue(userSqliteProvider, bank.user),
      favoriteApiServiceProvider.overrideWith(
          [client](state::Ref&) { return std::make_shared<FavoriteApiService>(*client); }),
      examApiServiceProvider.overrideWith([client](state::Ref&) { return std::make_shared<ExamApiService>(*client); }),
  });
  PracticeSessionParams params;
  params.subjectId = bank.subjectId;
  params.title = QStringLiteral("练习");
  params.questionIds = bank.setIds;
  params.action = QStringLiteral("practice");
  params.sessionId = QString::number(run);
  QEventLoop loop;
  std::shared_ptr<PracticeSession> notifier;
  PracticeQuestionListModel rows;
  PracticeQuestionPageModel page;
  page.setQuestions(&rows);
  const double ms = timeMs([&] {
    auto subscription = container.listen(practiceSessionProvider(params), [&loop](const auto& n) {
      if (!n->state().isLoading) loop.quit();
    });
    notifier = container.read(practiceSessionProvider(params));
    if (notifier->state().isLoading) loop.exec();
    const PracticeSessionState& state = notifier->state();
    if (until == Until::FirstShown) {
      rows.setQuestions(state.questions, {});
      page.setRow(state.currentIndex);
      if (page.titleHtml().isEmpty() || page.options().isEmpty()) throw JobFailed("first question not shown");
    } else {
      for (const SessionQuestion& q : state.questions) q.answers.list();
    }
  });
  if (notifier->state().questions.size() != setSize) throw JobFailed("incomplete practice set");
  // What the session leaves for the next turns of the event loop (its console
  // lines) runs here, not in the next run's measurement.
  QCoreApplication::processEvents();
  notifier.reset();
  container.dispose();
  return ms;
}

}  // namespace

std::vector<Row> practiceRows(const Settings& settings) {
  const Settings* s = &settings;
  auto runs = std::make_shared<int>(0);
  auto rawSet = [s] {
    Bank& bank = bankFor(*s);
    return timeMs([&] { bank.rawSet(); });
  };
  return {{QStringLiteral("session"),
           QStringLiteral("opening a %1-question practice session until its first question is shown (no network)")
               .arg(settings.setSize),
           QStringLiteral("the raw set above"), QStringLiteral("ms"), 1.5,
           [s, runs] { return openSession(bankFor(*s), s->setSize, ++*runs, Until::FirstShown); }, rawSet, Cpus::One},
          {QStringLiteral("session-published"),
           QStringLiteral("the same until every question's options are decoded (the former definition)"),
           QStringLiteral("the raw set above"), QStringLiteral("ms"), 1.5,
           [s, runs] { return openSession(bankFor(*s), s->setSize, ++*runs, Until::EveryDecoded); }, rawSet, Cpus::One}};
}

}  // namespace floor_runner
