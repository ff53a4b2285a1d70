// Saves PNGs of the practice screen over a small question bank and a test API
// server on 127.0.0.1: a choice question answered right, the same answered
// wrong, a question with a picture, the answer card and the settings sheet.
// Run under a virtual display (see README, "Practice screen"):
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/practice_screen_shots docs/screenshots/practice_screen
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "core/platform/qml_engine_setup.h"
#include "data/services/database/user_database_bootstrap.h"
#include "data/services/secure_storage_service.h"
#include "data/services/storage_service.h"
#include "support/data_folder_fixture.h"
#include "support/practice_session_fixture.h"
#include "support/wait.h"
#include "support/shot_tools.h"
#include "ui/pages/pellbrook/pellbrook_page_view_model.h"

// Pulls in the statically linked Pellbrook module; the import in the QML text below needs it to be
// registered.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

// Sets up storage, server, databases and route in that order, then drives the page through its
// view-model and saves a picture after each step. Returns 1 when the screen does not load or when
// any picture could not be saved.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The style has to be chosen before any QML that uses Qt Quick Controls is loaded; a later call
  // has no effect.
  QQuickStyle::setStyle(QStringLiteral("Material"));
  const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("practice_screen_shots");
  QDir().mkpath(outDir);

  // Holds the preferences and both databases. Declared before them, it is destroyed after them,
  // and its files go with it.
  QTemporaryDir dir;
  auto prefs = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("preferences.ini")));
  StorageService::setSharedPreferences(prefs);
  // Keeps the tokens saved below in memory, so the run leaves the system's own secure storage
  // alone.
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  test::TestApiServer server;
  test::PracticeServer practice(server);
  const auto tokens = server.issueTokens();
  test::waitFor(SecureStorageService::saveAccessToken(tokens.accessToken));
  test::waitFor(SecureStorageService::saveRefreshToken(tokens.refreshToken));
  test::waitFor(SecureStorageService::saveIsGuest(true));
  ApiClient::Options options;
  options.baseUrl = server.baseUrl();
  ApiClient client(options);

  const QString bank = dir.filePath(QStringLiteral("question.db"));
  // The %1 in q2 is filled in by arg() with the diagram as a data URI, so the picture needs no
  // request. Any other percent sign followed by a digit in this SQL would also be read as a place
  // to fill.
  test::writeQuestionBank(
      bank, QStringLiteral(R"SQL(
      INSERT INTO Question (id, title, content, type, rightanswer, parse, chapterid, subjectid, orderNum) VALUES
        ('q1', '<p>在计算机中，Cache 的作用是（　）。</p>',
         '[{"key":"A","content":"扩大主存容量"},{"key":"B","content":"缓和 CPU 与主存之间的速度差异"},{"key":"C","content":"提高外存读写速度"},{"key":"D","content":"存放系统程序"}]',
         0, 'B', '<p>Cache 位于 CPU 与主存之间，用来<b>缓和两者的速度差异</b>。</p>', 'c1', 's1', 1),
        ('q2', '<p>如下图所示，数据在 CPU 与主存之间经过（　）。</p><p><img src="%1" width="480" height="240"></p>',
         '[{"key":"A","content":"总线"},{"key":"B","content":"寄存器"},{"key":"C","content":"硬盘"},{"key":"D","content":"网卡"}]',
         0, 'A', '<p>CPU 与主存通过系统总线交换数据。</p>', 'c1', 's1', 2),
        ('q3', '<p>下列属于非易失性存储器的是（　）。</p>',
         '[{"key":"A","content":"SRAM"},{"key":"B","content":"DRAM"},{"key":"C","content":"Flash"},{"key":"D","content":"寄存器"}]',
         0, 'C', '<p>Flash 断电后数据不丢失。</p>', 'c1', 's1', 3);
    )SQL")
                .arg(test::diagramDataUri(QStringLiteral("主存"))));
  auto questionDb = test::waitFor(SqliteDatabase::open(bank, SqliteDatabase::Mode::ReadWrite));
  // Unlike the bank, which has just been written, this file does not exist yet: it is created on
  // opening, and prepareSchema sets up its tables.
  auto userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                                   SqliteDatabase::Mode::ReadWriteCreate,
                                                   UserDatabaseBootstrap::prepareSchema));

  AppBootstrap bootstrap(prefs, eventLoopFrameScheduler(), test::practiceServiceOverrides(&client, questionDb, userDb));
  AppRouter* router = bootstrap.router();
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E5%AD%98%E5%82%A8%E7%B3%BB%E7%BB%9F"));

  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("shotRouter"), router);
  engine.rootContext()->setContextProperty(QStringLiteral("shotEntry"), router->visibleEntryInfo());
  engine.loadData(R"(
    import QtQuick
    import QtQuick.Window
    import Pellbrook
    Window {
      width: 900; height: 960; visible: true
      color: Theme.pageBackground
      PellbrookPage {
        anchors.fill: parent
        arguments: shotEntry.arguments
        router: shotRouter
        entryId: shotEntry.id
      }
    }
  )");
  // A QML error leaves the engine without a root object, and first() below must not be called on
  // an empty list.
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  auto* vm = window->findChild<PellbrookPageViewModel*>();
  if (!vm) {
    std::cerr << "no practice view-model\n";
    return 1;
  }
  // The answers below refer to questions by index, so the set has to be loaded before the first
  // one is given.
  if (!test::waitUntil([&] { return vm->bodyState() == QLatin1String("ready"); })) {
    std::cerr << "the practice set did not load: " << vm->bodyState().toStdString() << "\n";
    return 1;
  }
  // "ready" speaks of the data only. Running the event loop a little longer gives the page time to
  // be laid out and drawn.
  test::runEventsFor(800);

  bool ok = true;
  // B is the right answer stored for q1, so this gives the picture of a correct choice.
  test::waitFor(vm->answer(0, QStringLiteral("B")));
  test::runEventsFor(500);
  // With &= the call on the right is always made, so one failed picture does not stop the later
  // ones but still decides the exit code.
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/choice_answered_right.png"));

  // Recite mode takes a second answer to the same question.
  vm->toggleReciteMode();
  // A is wrong for q1. Recite mode is switched on just before this and off again right after, so
  // the picture shows the normal mode with the second answer.
  test::waitFor(vm->answer(0, QStringLiteral("A")));
  vm->toggleReciteMode();
  test::runEventsFor(500);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/choice_answered_wrong.png"));

  // Moves on to q2, the question with the picture.
  vm->next();
  test::runEventsFor(1200);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/question_with_image.png"));

  vm->toggleAnswerCard();
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_card.png"));
  // Closes the card again so that it does not cover the settings sheet in the last picture.
  vm->toggleAnswerCard();

  // The sheet is found by its object name and opened by the name of its method, so renaming either
  // in QML has to be matched here.
  if (QObject* sheet = window->findChild<QObject*>(QStringLiteral("settingsSheet"))) {
    QMetaObject::invokeMethod(sheet, "open");
    test::runEventsFor(800);
    ok &= test::saveWindowShot(window, outDir + QStringLiteral("/settings_sheet.png"));
  } else {
    std::cerr << "no settings sheet\n";
    ok = false;
  }
  return ok ? 0 : 1;
}
