// Answers case-analysis questions of the seed bank on the practice screen
// against the dev server, as a user does it (mouse clicks, an input method's
// committed text, Tab, Esc, the arrow keys and Enter), and saves PNGs of each
// step in the default and night themes at 900×600 and 1920×1080: typing (also
// mid-composition), the text kept after paging away and back, the submitted
// answer with the reference answer and its summary, marking under way and
// done; then a daily set that ends on a case question, finished with
// "提交并完成". Fails when an answer does not reach the dev server as typed.
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1200x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/essay_road_shots docs/screenshots/essay_road
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <iostream>

#include "data/api/api_client.h"
#include "data/models/sub_question.h"
#include "dev_server.h"
#include "support/practice_screen_window.h"
#include "support/quick_items.h"
#include "support/shot_dev_server.h"
#include "support/shot_driver.h"
#include "support/shot_practice_app.h"
#include "support/shot_tools.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/page_model/page_scope.h"
#include "ui/pages/practice/practice_page_model.h"
#include "data/areas/practice/practice_session.h"
#include "ui/theme/app_theme.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using test::require;

namespace {

// The practice window, used as people do; pages are found by their row.
class Driver : public test::ShotDriver {
 public:
  Driver(QQuickWindow* window, PracticePageModel* vm, QString outDir)
      : ShotDriver(window, std::move(outDir)), vm_(vm) {}

  // An item of the pager's page `page`.
  QQuickItem* item(int page, const QString& name) const {
    QQuickItem* pageItem = test::findQuickItem(window()->contentItem(), QStringLiteral("practice-page-%1").arg(page));
    QQuickItem* found = test::findQuickItem(pageItem, name);
    require(found != nullptr, "no " + name.toStdString() + " on page " + std::to_string(page));
    return found;
  }

  PracticePageModel* vm() const { return vm_; }

 private:
  PracticePageModel* vm_;
};

// The answers the dev server holds for the session's record.
Json serverAnswers(ApiClient& client, const PracticeSession& session) {
  require(session.examId().has_value(), "the session has no record");
  auto reading = client.get(QStringLiteral("/v1/exams/detail-optimized/") + *session.examId());
  const ApiResponse reply = test::waitFor(std::move(reading));
  return reply.data.value("data", Json::object()).value("answers", Json::array());
}

// The sub-answers the server stored for `questionId`, decoded.
QList<SubQuestionAnswer> storedOn(const Json& answers, const std::string& questionId) {
  for (const Json& a : answers) {
    if (a.value("questionId", std::string()) == questionId) {
      return decodeSubQuestionAnswers(toQString(a.value("content", std::string())));
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("essay_road_shots"));
  test::ShotScratch dir;

  devserver::DevServer::Options options;
  options.dataDir = dir.filePath(QStringLiteral("dev-server"));
  options.log = [](const QString&) {};
  const auto server = test::startShotDevServer(options);
  if (!server) return 1;
  ApiClient::Options clientOptions;
  clientOptions.baseUrl = server->baseUrl();
  ApiClient client(clientOptions);

  test::ShotPracticeApp practiceApp(dir, &client, test::copySeedBank(dir));
  AppRouter* router = practiceApp.router();
  PageScope& scope = practiceApp.scope;

  const auto idsOf = [&](const char* sql) {
    QStringList ids;
    for (const Json& row : server->seedBank().rows(sql)) ids << toQString(row["id"].get<std::string>());
    return ids;
  };
  const QStringList cases =
      idsOf("SELECT id FROM Question WHERE subjectid = 'sub-rs' AND type = 1 ORDER BY orderNum, id");
  const QStringList choices =
      idsOf("SELECT id FROM Question WHERE subjectid = 'sub-rs' AND type = 0 ORDER BY orderNum, id LIMIT 1");
  if (cases.size() < 3 || choices.isEmpty()) {
    std::cerr << "the seed bank has too few case questions\n";
    return 1;
  }

  bool ok = true;
  try {
    // --- ordinary practice: the use-case question, then a choice question ----------------------
    router->go(QStringLiteral("/practice_session"),
               QVariantMap{{"subjectId", "sub-rs"}, {"title", "案例分析"}, {"questionIds", QStringList{cases[0], choices[0]}}});
    QQmlApplicationEngine engine;
    QQuickWindow* window = test::openPracticeScreen(engine, scope, router, 900, 600);
    require(window != nullptr, "no practice window");
    auto* vm = window->findChild<PracticePageModel*>();
    require(vm && test::waitUntil([&] { return vm->status() == QLatin1String("ready"); }), "the set did not load");
    require(test::waitUntil([&] { return vm->notifier()->recordReady(); }), "no practice record on the dev server");
    test::runEventsFor(800);
    Driver d(window, vm, outDir);
    // The set keeps the bank's order: find the case question's page and go to it.
    const auto& loaded = vm->notifier()->state().questions;
    const int page = loaded[0].question.id() == cases[0] ? 0 : 1;
    const int other = 1 - page;
    const Qt::Key away = page == 0 ? Qt::Key_Right : Qt::Key_Left;
    const Qt::Key back = page == 0 ? Qt::Key_Left : Qt::Key_Right;
    if (page != 0) {
      d.key(Qt::Key_Right);
      require(test::waitUntil([&] { return vm->currentIndex() == page; }), "the right arrow did not page");
      test::runEventsFor(600);
    }

    ok &= d.shootAll(QStringLiteral("essay_open"));

    // Typing: a click into the first field, a committed phrase, Tab to the next.
    d.click(d.item(page, QStringLiteral("essay-field-0")));
    d.commit(QStringLiteral("读者和管理员。"));
    d.key(Qt::Key_Tab);
    d.commit(QStringLiteral("包含（include）关系。"));
    d.compose(QStringLiteral("jieyue"));
    ok &= d.shoot(QStringLiteral("essay_composing_900x600"));
    d.commit(QStringLiteral("借阅时先验证身份"));
    require(d.item(page, QStringLiteral("essay-field-1"))->property("text").toString() ==
                QStringLiteral("包含（include）关系。借阅时先验证身份"),
            "the composed text did not land in the field");

    // Esc gives the arrow keys back to the pager: away to the choice question and back.
    d.key(Qt::Key_Escape);
    d.key(away);
    require(test::waitUntil([&] { return vm->currentIndex() == other; }), "the arrow key did not page away");
    test::runEventsFor(600);
    d.key(back);
    require(test::waitUntil([&] { return vm->currentIndex() == page; }), "the arrow key did not page back");
    test::runEventsFor(600);
    require(d.item(page, QStringLiteral("essay-field-0"))->property("text").toString() == QStringLiteral("读者和管理员。"),
            "the typed text was lost on the way");
    ok &= d.shootAll(QStringLiteral("essay_typed"), [&] { d.reveal(d.item(page, QStringLiteral("essay-card-1"))); });

    // The last field by mouse, then Tab to 提交答案 and Enter.
    d.click(d.item(page, QStringLiteral("essay-field-2")));
    d.commit(QStringLiteral("书号、书名、作者、出版社。"));
    d.key(Qt::Key_Tab);
    require(d.item(page, QStringLiteral("essay-submit-button"))->hasActiveFocus(), "Tab did not reach the submit button");
    ok &= d.shoot(QStringLiteral("essay_submit_focus_900x600"));
    d.key(Qt::Key_Return);
    require(test::waitUntil([&] { return vm->notifier()->state().questions[page].isAnswered; }), "not submitted");
    require(test::waitUntil([&] { return vm->pendingUploadsText().isEmpty(); }), "the answer stayed local");

    const auto stored = storedOn(serverAnswers(client, *vm->notifier()), cases[0].toStdString());
    require(stored.size() == 3 && stored[0].answer == QStringLiteral("读者和管理员。") &&
                stored[2].answer == QStringLiteral("书号、书名、作者、出版社。"),
            "the dev server does not hold the answers as typed");
    std::cout << "dev server holds " << stored.size() << " sub-answers of " << cases[0].toStdString() << "\n";

    ok &= d.shootAll(QStringLiteral("essay_reference"),
                     [&] { d.reveal(d.item(page, QStringLiteral("essay-reference-card"))); });

    // Self-marking: one by mouse, then the others by keyboard (Tab onto the button, Space).
    d.click(d.item(page, QStringLiteral("essay-mark-right-0")));
    ok &= d.shootAll(QStringLiteral("essay_marking"), [&] { d.reveal(d.item(page, QStringLiteral("essay-card-1"))); });
    QQuickItem* wrong = d.item(page, QStringLiteral("essay-mark-wrong-1"));
    d.reveal(wrong);
    wrong->forceActiveFocus(Qt::TabFocusReason);
    d.key(Qt::Key_Space);
    d.click(d.item(page, QStringLiteral("essay-mark-right-2")));
    require(test::waitUntil([&] { return vm->notifier()->state().questions[page].isCorrect.has_value(); }),
            "the marks did not reach the session");
    ok &= d.shootAll(QStringLiteral("essay_marked"), [&] { d.reveal(d.item(page, QStringLiteral("essay-summary"))); });
    window->close();

    // --- a daily set ending on a case question --------------------------------------------------
    router->go(QStringLiteral("/daily_practice/do"),
               QVariantMap{{"subjectId", "sub-rs"},
                           {"objectName", "每日打卡"},
                           {"questionIds", QStringList{choices[0], cases[1]}},
                           {"dailyPracticeId", "daily-essay-shots"},
                           {"dayKey", "2026-01-05"}});
    QQmlApplicationEngine dailyEngine;
    QQuickWindow* dailyWindow = test::openPracticeScreen(dailyEngine, scope, router, 900, 600);
    require(dailyWindow != nullptr, "no daily window");
    auto* daily = dailyWindow->findChild<PracticePageModel*>();
    require(daily && test::waitUntil([&] { return daily->status() == QLatin1String("ready"); }), "no daily set");
    require(test::waitUntil([&] { return daily->notifier()->recordReady(); }), "no daily record");
    test::runEventsFor(800);
    Driver dd(dailyWindow, daily, outDir);
    const QString rightKey = daily->notifier()->state().questions[0].rightAnswer();
    dd.click(dd.item(0, QStringLiteral("question-option-") + rightKey));
    require(test::waitUntil([&] { return daily->notifier()->state().questions[0].isAnswered; }), "no choice answer");
    dd.key(Qt::Key_Right);
    require(test::waitUntil([&] { return daily->currentIndex() == 1; }), "no last question");
    test::runEventsFor(600);
    dd.click(dd.item(1, QStringLiteral("essay-field-0")));
    dd.commit(QStringLiteral("if (root == NULL) return 0;"));
    ok &= dd.shootAll(QStringLiteral("daily_essay_partly_filled"));
    dd.click(dd.item(1, QStringLiteral("essay-field-1")));
    dd.commit(QStringLiteral("O(n)"));
    require(daily->dailyFooterButtonEnabled(), "提交并完成 stayed disabled");
    ok &= dd.shootAll(QStringLiteral("daily_essay_filled"));
    QQuickItem* finish = test::findQuickItem(dailyWindow->contentItem(), QStringLiteral("dailyFooterButton"));
    require(finish != nullptr, "no daily footer button");
    dd.click(finish);
    require(test::waitUntil([&] { return router->visiblePage().page == QLatin1String("DailyPracticeResultPage"); }),
            "the daily set was not finished");
    const auto dailyStored = storedOn(serverAnswers(client, *daily->notifier()), cases[1].toStdString());
    require(dailyStored.size() == 2 && dailyStored[1].answer == QStringLiteral("O(n)"),
            "the dev server does not hold the daily essay answer");
    std::cout << "daily set finished; the result page is open\n";
    test::runEventsFor(600);
    ok &= dd.shootAll(QStringLiteral("daily_essay_submitted"),
                      [&] { dd.reveal(dd.item(1, QStringLiteral("essay-summary"))); });
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 1;
  }
  return ok ? 0 : 1;
}
