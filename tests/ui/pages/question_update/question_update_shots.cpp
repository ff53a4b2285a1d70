// Saves a PNG of the question update page in each of its states, each reached
// by a real run against a local test server and a scratch question bank. Run
// under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb \
//     build/tests/question_update_shots /tmp/question_update_shots
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>

#include "core/platform/qml_engine_setup.h"
#include "data/api/api_client.h"
#include "support/api_service.h"
#include "data/storage/sqlite_provider.h"
#include "data/storage/subject_providers.h"
#include "data/sqlite/sqlite_database.h"
#include "support/data_folder_fixture.h"
#include "support/test_api_server.h"
#include "support/wait.h"
#include "support/shot_tools.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/question_update/question_update_page_model.h"

// Links the statically built QML module into this program, so that the import of Pellbrook below
// can be resolved.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using namespace std::chrono_literals;

namespace {


// One picture: the file name without its ending, what the server answers, and when to take it.
struct Shot {
  const char* name;
  std::function<test::ScriptedReply()> reply;
  int settleMs;  // how long the run goes before the picture
};

// The envelope always says code 0; a failure is expressed by the HTTP status alone, and delayMs
// keeps the request open.
test::ScriptedReply listReply(const Json& msg, int status = 200, int delayMs = 0) {
  test::ScriptedReply reply;
  reply.status = status;
  reply.json = Json{{"code", 0}, {"msg", msg}};
  reply.delayMs = delayMs;
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("question_update_shots"));
  test::ShotScratch scratch;
  const QString dbPath = scratch.filePath(QStringLiteral("question.db"));
  test::writeQuestionBank(dbPath, QStringLiteral("INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1);"));
  auto db = test::waitFor(SqliteDatabase::open(dbPath, SqliteDatabase::Mode::ReadWrite));

  test::TestApiServer server;
  ApiClient::Options options;
  options.baseUrl = server.baseUrl();
  ApiClient client(options);
  const Json rows = Json::parse(R"({"questions": [{"id": "q1", "subjectId": "s1", "rowVersion": 1},
                                                  {"id": "q2", "subjectId": "s1", "rowVersion": 2}]})");
  // "working" is caught in mid-run: its reply takes 5000 ms and the picture is taken after 400.
  // The shots share one bank, and "updated", the only one that brings rows, comes last so that the
  // others run on a bank without questions.
  const std::vector<Shot> shots{
      {"working", [] { return listReply("ok", 200, 5000); }, 400},
      {"failed", [] { return listReply("boom", 500); }, 600},
      {"up_to_date", [] { return listReply("ok"); }, 600},
      {"updated", [rows] { return listReply(rows); }, 2500},
  };

  int failures = 0;
  for (const auto& shot : shots) {
    // Replaces the handler of the shot before. Holding shot by reference works because the list
    // outlives the loop.
    server.on(QStringLiteral("POST"), QStringLiteral("/v1/questions/list"), [&shot](const auto&) { return shot.reply(); });
    // Container, router and model are new for each shot, so no progress or error carries over;
    // only the bank, the client and the server are shared.
    auto container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sqliteProvider, db),
        state::overrideWithValue(questionsApiServiceProvider, std::make_shared<QuestionsApiService>(client)),
        state::overrideWithValue(initialSubjectProvider, std::optional<Subject>(Subject{"s1", "中级 软件设计师", 1}))});
    test::waitFor(state::awaitFuture(*container, initialSubjectProvider));
    AppRouter router(buildRouteTable());
    router.push(QStringLiteral("/question-update"));
    QuestionUpdatePageModel model(container, &router);
    // The second pause outlasts the longest settle time, 2500 ms, so whatever waits for it cannot
    // change the page before the picture is taken.
    model.setDelaysForTesting(300ms, 60s);

    // Declared after the model and the router, so the engine and its bindings go away before the
    // objects they point to.
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    // Context properties have to be set before loadData, whose bindings read them while the window
    // is created.
    engine.rootContext()->setContextProperty(QStringLiteral("shotModel"), &model);
    engine.rootContext()->setContextProperty(QStringLiteral("shotRouter"), &router);
    engine.loadData(R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 800; height: 600; visible: true
        QuestionUpdatePage { anchors.fill: parent; model: shotModel; router: shotRouter }
      })");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // If the window does not load, the page cannot be drawn at all, so the program stops here
    // instead of trying the other shots.
    if (!window) return 1;
    model.start();
    // Runs the event loop rather than sleeping, since the reply, the timers and the drawing all
    // depend on it.
    test::runEventsFor(shot.settleMs);
    const QString file = QDir(outDir).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    // A picture that fails to save is counted and the rest still run; the exit code is 1 if there
    // was at least one.
    failures += test::saveWindowShot(window, file) ? 0 : 1;
    window->close();
    container->dispose();
  }
  db->close();
  return failures == 0 ? 0 : 1;
}
