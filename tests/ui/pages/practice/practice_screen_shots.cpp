// Saves PNGs of the practice screen over a small question bank and a test API
// server on 127.0.0.1: a choice question answered right, the same answered
// wrong, a question with a picture, the answer card and the settings sheet;
// then an answer given offline (marked as not yet uploaded on the page, in the
// app bar and on the answer card, also in the night theme), answers the server
// refused (the line with 重试), a local queue that cannot be written (the line
// saying answers are not kept offline), and a saved attempt that could not be read
// (重试 and 重新开始) at 900×600 in both themes; last the draft paper (see
// draft_paper_shots.h).
// Run under a virtual display (see README, "Practice screen"):
//   xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/practice_screen_shots docs/screenshots/practice_screen
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "data/storage/database/user_database_bootstrap.h"
#include "data/storage/secure_storage_service.h"
#include "support/data_folder_fixture.h"
#include "support/practice_screen_window.h"
#include "support/practice_session_fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"
#include "support/shot_tools.h"
#include "ui/pages/practice/draft_paper/draft_paper_shots.h"
#include "data/areas/attempts/answer_outbox.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/theme/app_theme.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("practice_screen_shots"));
  test::ShotScratch dir;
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
  auto userDb = test::waitFor(SqliteDatabase::open(dir.filePath(QStringLiteral("user_data.db")),
                                                   SqliteDatabase::Mode::ReadWriteCreate,
                                                   UserDatabaseBootstrap::prepareSchema));

  AppBootstrap bootstrap(dir.prefs, eventLoopFrameScheduler(), test::practiceServiceOverrides(&client, questionDb, userDb));
  AppRouter* router = bootstrap.router();
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E5%AD%98%E5%82%A8%E7%B3%BB%E7%BB%9F"));

  // The practice screen of the router's visible entry in a window of its own.
  PageScope scope(bootstrap.sharedContainer(), router);
  const auto openScreen = [router, &scope](QQmlApplicationEngine& engine, int width, int height) {
    return test::openPracticeScreen(engine, scope, router, width, height);
  };
  QQmlApplicationEngine engine;
  auto* window = openScreen(engine, 900, 960);
  if (!window) return 1;
  auto* vm = window->findChild<PracticePageModel*>();
  if (!vm) {
    std::cerr << "no practice page model\n";
    return 1;
  }
  if (!test::waitUntil([&] { return vm->status() == QLatin1String("ready"); })) {
    std::cerr << "the practice set did not load: " << vm->status().toStdString() << "\n";
    return 1;
  }
  test::runEventsFor(800);

  bool ok = true;
  test::waitFor(vm->answer(0, QStringLiteral("B")));
  test::runEventsFor(500);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/choice_answered_right.png"));

  // Recite mode takes a second answer to the same question.
  vm->toggleReciteMode();
  test::waitFor(vm->answer(0, QStringLiteral("A")));
  vm->toggleReciteMode();
  test::runEventsFor(500);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/choice_answered_wrong.png"));

  vm->next();
  test::runEventsFor(1200);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/question_with_image.png"));

  vm->toggleAnswerCard();
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_card.png"));
  vm->toggleAnswerCard();

  if (QObject* sheet = window->findChild<QObject*>(QStringLiteral("settingsSheet"))) {
    QMetaObject::invokeMethod(sheet, "open");
    test::runEventsFor(800);
    ok &= test::saveWindowShot(window, outDir + QStringLiteral("/settings_sheet.png"));
    QMetaObject::invokeMethod(sheet, "close");
    test::runEventsFor(400);
  } else {
    std::cerr << "no settings sheet\n";
    ok = false;
  }

  // An answer given while the server cannot be reached waits on this computer.
  auto outbox = test::waitFor(state::awaitFuture(*bootstrap.sharedContainer(), answerOutboxProvider));
  outbox->setRetryInterval(0);
  practice.offline = true;
  test::waitFor(vm->answer(1, QStringLiteral("B")));
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_pending_upload.png"));
  vm->toggleAnswerCard();
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_card_pending_upload.png"));
  vm->toggleAnswerCard();
  AppTheme::instance().setData(createAppTheme(kNightThemeName));
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_pending_upload_dark.png"));
  AppTheme::instance().setData(createAppTheme(kDefaultThemeName));

  // Back online the answer goes out; the next one is refused until set aside.
  practice.offline = false;
  test::waitFor(outbox->flush());
  practice.refuseAnswers = true;
  vm->next();
  test::runEventsFor(800);
  test::waitFor(vm->answer(2, QStringLiteral("C")));
  for (int i = 1; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(outbox->flush());
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/answer_refused_notice.png"));
  practice.refuseAnswers = false;
  test::waitFor(outbox->retrySetAside());

  // A local queue that cannot be written: the answer still goes out, and the
  // screen says that answers are not kept offline.
  test::waitFor(userDb->run([](SqliteConnection& c) {
    c.executeScript(QStringLiteral("CREATE TRIGGER refuse_outbox BEFORE INSERT ON answer_outbox "
                                   "BEGIN SELECT RAISE(FAIL, 'database disk image is malformed'); END;"));
  }));
  vm->toggleReciteMode();
  test::waitFor(vm->answer(2, QStringLiteral("A")));
  vm->toggleReciteMode();
  test::runEventsFor(600);
  ok &= test::saveWindowShot(window, outDir + QStringLiteral("/offline_keeping_notice.png"));

  // The keyboard's focus on a bar button shows its ring.
  if (QQuickItem* previous = test::findQuickItem(window->contentItem(), QStringLiteral("previousButton"))) {
    previous->forceActiveFocus(Qt::TabFocusReason);
    test::runEventsFor(400);
    ok &= test::saveWindowShot(window, outDir + QStringLiteral("/keyboard_focus_ring.png"));
  }

  // A saved attempt that cannot be read offers 重试 and 重新开始.
  practice.offline = true;
  practice.serveDetail(QStringLiteral("saved"));
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E5%AD%98%E5%82%A8%E7%B3%BB%E7%BB%9F&examId=saved"));
  QQmlApplicationEngine resumeEngine;
  auto* resumeWindow = openScreen(resumeEngine, 900, 600);
  auto* resumed = resumeWindow ? resumeWindow->findChild<PracticePageModel*>() : nullptr;
  if (!resumed || !test::waitUntil([&] { return resumed->resumeFailed(); })) {
    std::cerr << "the failed resume did not show\n";
    return 1;
  }
  test::runEventsFor(600);
  ok &= test::saveWindowShot(resumeWindow, outDir + QStringLiteral("/resume_failed.png"));
  AppTheme::instance().setData(createAppTheme(kNightThemeName));
  test::runEventsFor(600);
  ok &= test::saveWindowShot(resumeWindow, outDir + QStringLiteral("/resume_failed_dark.png"));
  AppTheme::instance().setData(createAppTheme(kDefaultThemeName));

  // The draft paper over the first question, at both sizes and in both themes.
  router->go(QStringLiteral("/question_bank/subject/s1/chapter/c1/practice?name=%E5%AD%98%E5%82%A8%E7%B3%BB%E7%BB%9F"));
  ok &= test::shootDraftPaper(openScreen, outDir);
  return ok ? 0 : 1;
}
