// Saves PNGs of the chapter road against the dev server: the flat chapter
// list, the chapter tree (first chapter opened) and a chapter's attempt page
// with one finished and one unfinished attempt. The attempts and answers are
// made through the app's own API client, so the statistics on the lists are
// the dev server's own. Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/chapter_road_shots docs/screenshots/chapter_road
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/secure_store.h"
#include "data/api/api_client.h"
#include "data/api/services/api_service.h"
#include "data/models/practice_records.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"
#include "dev_server.h"
#include "support/wait.h"
#include "support/shot_tools.h"
#include "utils/guid.h"
#include "ui/page_model/page_scope.h"

// Q_IMPORT_QML_PLUGIN refers to the statically linked plugin, so the linker keeps it and `import
// Pellbrook` in the QML below can be resolved.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

namespace {


// A reply without `success` counts as refused. The exception carries the reply body up to main(),
// which prints it and exits with 1.
void check(const ApiResponse& reply, const char* what) {
  if (reply.data.value("success", Json(false)) != true) {
    throw std::runtime_error(std::string(what) + " refused: " + reply.data.dump());
  }
}

// One attempt on a chapter, `answered` of its questions answered (every third wrong).
void practise(devserver::DevServer& server, const std::string& subject, const std::string& chapter,
              const std::string& name, int answered, const QDateTime& start) {
  // The ids come straight from the seed bank, by orderNum and then id, so the answers below go to
  // the first questions of that order.
  const Json questions =
      server.seedBank().rows("SELECT id FROM Question WHERE chapterid = ? ORDER BY orderNum, id", {chapter});
  // Made here because the exam and its answers have to name the same id.
  const std::string examId = Guid::newGuidStr().toStdString();
  Json ids = Json::array();
  for (const Json& q : questions) ids.push_back(q["id"]);
  Json progress = Json::object();
  progress["version"] = "1.0";
  progress["questionIds"] = ids;
  // Zero-based index of the last question answered: 20 answers give 19. With no answers, max()
  // keeps it at 0 instead of -1.
  progress["currentIndex"] = std::max(0, answered - 1);
  Json exam = Json::object();
  exam["examId"] = examId;
  exam["subjectId"] = subject;
  exam["objectName"] = name;
  exam["totalQuestions"] = questions.size();
  exam["startTime"] = isoLocalText(start).toStdString();
  // The progress travels as JSON text inside the exam, not as a nested object.
  exam["doSeri"] = progress.dump();
  exam["action"] = "chapter";
  exam["objectId"] = chapter;
  exam["testpaperId"] = chapter;
  // The exam is created and confirmed before the first answer that names it is sent.
  auto creating = apiService().exam.create(exam);
  check(test::waitFor(std::move(creating)), "exam/create");
  AnswerApiService answers(apiClient());
  // Stops at the shorter of the two counts, so asking for more answers than the chapter has
  // questions just answers them all.
  for (int i = 0; i < answered && i < int(questions.size()); ++i) {
    Json answer = Json::object();
    answer["id"] = Guid::newGuidStr().toStdString();
    answer["questionId"] = questions[i]["id"];
    answer["subjectId"] = subject;
    answer["testpaperId"] = "";
    answer["chapterId"] = chapter;
    answer["knowledgePointId"] = nullptr;
    answer["examId"] = examId;
    // Indexes 2, 5, 8 and so on are wrong: of 7 answers, two are wrong and five right. The content
    // is "A" either way, so this field alone tells them apart.
    answer["result"] = i % 3 == 2 ? 0 : 1;
    answer["content"] = "A";
    auto sending = answers.create(answer);
    check(test::waitFor(std::move(sending)), "answers");
  }
}

// The first item named `name` under `item`, through the visual tree.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
  // Depth first, the item itself before its children, so an outer match wins over one nested in
  // it. Returns null when nothing matches.
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// One picture to take. `page` is the QML type written into the source below, while `pageName` is
// handed to that item as a property; the two differ for the attempt page.
struct Shot {
  const char* name;
  const char* page;  // QML item with `arguments` and `router`
  const char* pageName;
  QVariantMap arguments;
  bool openFirstChapter = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chapter_road_shots");
  QDir().mkpath(outDir);

  // Declared before the server, so it is destroyed after it: the server's data directory and the
  // preferences file live inside.
  QTemporaryDir scratch;
  auto prefs = std::make_shared<PreferencesStore>(scratch.filePath(QStringLiteral("preferences.ini")));
  // Both stores are replaced before any API call or page, so the run works on the scratch
  // preferences and an in-memory secure store.
  StorageService::setSharedPreferences(prefs);
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());

  // The network engineer subject shows its chapters flat, the software designer one as a tree.
  devserver::DevServer::Options options;
  options.port = 0;
  options.dataDir = scratch.filePath(QStringLiteral("dev-server"));
  options.log = [](const QString&) {};
  options.flatChapterSubjects = {QStringLiteral("sub-wg")};
  devserver::DevServer server(options);
  QString error;
  if (!server.start(&error)) {
    std::cerr << "dev server: " << error.toStdString() << std::endl;
    return 1;
  }
  // Set once start() has succeeded, when the address is known, and before practise() makes the
  // first API call.
  qputenv("PELLBROOK_API_BASE_URL", server.baseUrl().toUtf8());

  try {
    // One base time for all attempts, so their distances stay fixed: the two on rs-c1-1 began two
    // days and an hour ago, and half an hour ago.
    const QDateTime now = QDateTime::currentDateTime();
    practise(server, "sub-rs", "rs-c1-1", "数据表示", 20, now.addDays(-2).addSecs(-3600));
    practise(server, "sub-rs", "rs-c1-1", "数据表示", 7, now.addSecs(-1800));
    practise(server, "sub-rs", "rs-c2-2", "树与图", 12, now.addDays(-1));
    practise(server, "sub-wg", "wg-c1-2", "TCP/IP 协议族", 12, now.addDays(-3));
    practise(server, "sub-wg", "wg-c2-1", "子网划分", 9, now.addDays(-1));
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }

  const std::vector<Shot> shots{
      {"chapter_list_flat", "ChapterListDispatcherPage", "ChapterListDispatcherPage", {{"subjectId", "sub-wg"}}},
      {"chapter_tree", "ChapterListDispatcherPage", "ChapterListDispatcherPage", {{"subjectId", "sub-rs"}}, true},
      {"chapter_attempts", "AttemptListPage", "ChapterPracticeNavPage",
       {{"subjectId", "sub-rs"}, {"chapterId", "rs-c1-1"}, {"name", "数据表示"}}},
  };
  int failures = 0;
  for (const Shot& shot : shots) {
    // Bootstrap, scope and engine are new for each shot, so no page state carries over. The engine
    // is declared last and goes first, before the scope and router its context points to.
    AppBootstrap bootstrap(prefs, eventLoopFrameScheduler());
    PageScope scope(bootstrap.sharedContainer(), bootstrap.router());
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    PageScope::install(engine.rootContext(), &scope);
    // Context properties have to be in place before loadData(), which evaluates the bindings that
    // read them.
    engine.rootContext()->setContextProperty(QStringLiteral("shotRouter"), bootstrap.router());
    engine.rootContext()->setContextProperty(QStringLiteral("shotArguments"), shot.arguments);
    engine.loadData(QStringLiteral(R"(
      import QtQuick
      import QtQuick.Window
      import Pellbrook
      Window {
        width: 800; height: 800; visible: true
        color: Theme.pageBackground
        %1 { objectName: "shotPage"; anchors.fill: parent; pageName: "%2"; arguments: shotArguments; router: shotRouter }
      })")
                        .arg(QString::fromLatin1(shot.page), QString::fromLatin1(shot.pageName))
                        .toUtf8());
    // There is no root object when the QML failed to load; the run ends there without trying the
    // other shots.
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    test::runEventsFor(2500);
    if (shot.openFirstChapter) {
      // The card is opened through its property, not by a click. If none is found, a line is
      // printed and the picture is still taken.
      if (QQuickItem* card = findItem(window->contentItem(), QStringLiteral("chapterAccordion"))) {
        card->setProperty("expanded", true);
      } else {
        std::cerr << "no chapter card to open" << std::endl;
      }
      test::runEventsFor(800);
    }
    const QString file = QDir(outDir).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
    // A failed save is counted and the loop goes on, so the other pictures are still written; the
    // exit code then is 1.
    failures += test::saveWindowShot(window, file) ? 0 : 1;
    window->close();
  }
  return failures == 0 ? 0 : 1;
}
