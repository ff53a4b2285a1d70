// Drives the comment section of the practice screen against the dev server
// as users do (mouse, an input method's committed text, Tab and Space) and
// saves PNGs of its states: a member's thread with replies collapsed, the
// member's own comment after posting, the reply sheet, the delete
// confirmation, the thread ordered by likes with the replies expanded, and a
// guest's sign-in prompt, in the default and night themes at 900×600 and
// 1920×1080. Fails when the dev server does not hold what was done.
// Run under a virtual display:
//   xvfb-run -a -s "-screen 0 1920x1200x24" env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//     build/tests/comment_section_shots docs/screenshots/comments
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/QQmlExtensionPlugin>

#include <iostream>

#include "core/json/json.h"
#include "data/api/api_client.h"
#include "support/api_service.h"
#include "data/session/current_user_provider.h"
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
#include "ui/pages/practice/comments/comment_thread_notifier.h"
#include "ui/pages/practice/practice_page_model.h"
#include "ui/pages/practice/session/practice_session.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

using namespace pellbrook;
using test::require;

namespace {

// The practice window, used as people do; items are found among those shown.
class Shots : public test::ShotDriver {
 public:
  using ShotDriver::ShotDriver;

  QQuickItem* find(const QString& name) const {
    QQuickItem* found = test::findVisibleQuickItem(window()->contentItem(), name);
    require(found != nullptr, "no " + name.toStdString());
    return found;
  }
  // `name` inside the entry of comment `commentId`.
  QQuickItem* inEntry(const QString& commentId, const QString& name) const {
    return test::findVisibleQuickItem(find(QStringLiteral("comment-") + commentId), name);
  }
};

// The dev server's thread of a question, as a member reads it.
Json threadOn(ApiClient& client, const QString& questionId) {
  CommentApiService comments(client);
  return test::waitFor(comments.getList(questionId)).data.value("data", Json::array());
}

Json byId(const Json& thread, const QString& id) {
  for (const Json& e : thread) {
    if (e.value("id", std::string()) == id.toStdString()) return e;
  }
  return Json::object();
}

Json entryOf(const Json& thread, const std::string& content) {
  for (const Json& e : thread) {
    if (e.value("content", std::string()) == content) return e;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString outDir = test::startPageShots(argc, argv, QStringLiteral("comment_section_shots"));
  test::ShotScratch dir;

  QStringList console;
  devserver::DevServer::Options options;
  options.dataDir = dir.filePath(QStringLiteral("dev-server"));
  options.log = [&console](const QString& line) { console << line; };
  const auto server = test::startShotDevServer(options);
  if (!server) return 1;
  ApiClient::Options clientOptions;
  clientOptions.baseUrl = server->baseUrl();
  ApiClient client(clientOptions);

  test::ShotPracticeApp practiceApp(dir, &client, test::copySeedBank(dir));
  AppRouter* router = practiceApp.router();
  PageScope& scope = practiceApp.scope;
  auto user = practiceApp.bootstrap.sharedContainer()->read(currentUserProvider);

  bool ok = true;
  try {
    // Two members: 小周 writes the comment others reply to, 小青 uses the screen.
    ApiService api(client);
    const auto enrol = [&](const QString& phone, const QString& nickname) {
      test::waitFor(api.auth.sendCode(phone, QStringLiteral("register")));
      const QRegularExpression pattern(QStringLiteral("验证码 %1 register: (\\d{6})").arg(phone));
      QString code;
      for (const QString& line : console) {
        if (auto m = pattern.match(line); m.hasMatch()) code = m.captured(1);
      }
      require(!code.isEmpty(), "no code printed for " + phone.toStdString());
      const Json reply = test::waitFor(api.auth.registerAccount(code, nickname, QStringLiteral("secret-1"), phone)).data;
      require(reply.value("success", false), "registration failed: " + reply.dump());
    };
    enrol(QStringLiteral("13800000011"), QStringLiteral("小周"));
    enrol(QStringLiteral("13800000012"), QStringLiteral("小青"));

    const Json first = server->seedBank().rows(
        "SELECT id, rightanswer FROM Question WHERE subjectid = 'sub-rs' AND type = 0 ORDER BY orderNum, id LIMIT 1")[0];
    const QString questionId = toQString(first["id"].get<std::string>());
    const QString rightKey = toQString(first["rightanswer"].get<std::string>()).left(1);

    // 小周's comment with five replies, written before the screen opens.
    test::waitFor(user->login(QStringLiteral("13800000011"), QStringLiteral("secret-1")));
    require(user->signedIn(), "小周 did not sign in");
    CommentApiService comments(client);
    const QString zhou = user->state()->id;
    const Json posted =
        test::waitFor(comments.create(QStringLiteral("把题干里的“可能”和“一定”圈出来，这类题就不容易错。"), questionId,
                                      QStringLiteral("sub-rs"), zhou))
            .data;
    require(posted.value("success", false), "小周's comment was refused: " + posted.dump());
    const QString zhouComment = toQString(posted["data"]["id"].get<std::string>());
    for (const char* text : {"好方法，收下了。", "我也是这样做的，正确率高了不少。", "请问案例题也适用吗？",
                             "适用，圈关键词对哪类题都有用。", "谢谢，明天试试。"}) {
      test::waitFor(comments.createReply(QString::fromUtf8(text), questionId, zhouComment, zhou));
    }
    test::waitFor(user->logout());

    test::waitFor(user->login(QStringLiteral("13800000012"), QStringLiteral("secret-1")));
    require(user->signedIn() && user->state()->nickname == QStringLiteral("小青"), "小青 did not sign in");

    router->go(QStringLiteral("/practice_session"),
               QVariantMap{{"subjectId", "sub-rs"}, {"title", "精选笔记"}, {"questionIds", QStringList{questionId}}});
    QQmlApplicationEngine engine;
    QQuickWindow* window = test::openPracticeScreen(engine, scope, router, 900, 600);
    require(window != nullptr, "no practice window");
    auto* vm = window->findChild<PracticePageModel*>();
    require(vm && test::waitUntil([&] { return vm->status() == QLatin1String("ready"); }), "the set did not load");
    test::runEventsFor(800);
    Shots s(window, outDir);

    // Answered by mouse: the section appears under the analysis.
    s.click(s.find(QStringLiteral("question-option-") + rightKey));
    require(test::waitUntil([&] { return vm->notifier()->state().questions[0].isAnswered; }), "not answered");
    test::runEventsFor(600);
    QQuickItem* section = s.find(QStringLiteral("comment-section"));
    ok &= s.shootAll(QStringLiteral("comments_thread"), [&] { s.reveal(section); });

    // A comment typed through the input method and sent by mouse.
    const QString mine = QStringLiteral("第二遍做对了：先排除绝对化的选项，再比较剩下两个。");
    s.click(s.find(QStringLiteral("comment-input")));
    s.commit(mine);
    s.click(s.find(QStringLiteral("comment-send")));
    require(test::waitUntil([&] { return !entryOf(threadOn(client, questionId), mine.toStdString()).is_null(); }),
            "the dev server does not hold the posted comment");
    require(test::waitUntil([&] { return s.find(QStringLiteral("comment-input"))->property("text").toString().isEmpty(); }),
            "the input box kept the posted text");
    const Json mineOnServer = entryOf(threadOn(client, questionId), mine.toStdString());
    const QString mineId = toQString(mineOnServer["id"].get<std::string>());
    test::runEventsFor(500);
    ok &= s.shootAll(QStringLiteral("comments_posted"), [&] { s.reveal(s.find(QStringLiteral("comment-") + mineId)); });

    // A like on 小周's comment, by mouse.
    s.click(s.inEntry(zhouComment, QStringLiteral("comment-like")));
    require(test::waitUntil([&] { return byId(threadOn(client, questionId), zhouComment).value("like", 0) == 1; }),
            "the like did not reach the dev server");

    // A reply through the sheet.
    s.click(s.inEntry(zhouComment, QStringLiteral("comment-reply")));
    test::runEventsFor(500);
    const QString reply = QStringLiteral("这个办法对概念题特别管用。");
    s.commit(reply);
    ok &= s.shootThemes(QStringLiteral("comments_reply_sheet"));
    s.click(s.find(QStringLiteral("comment-reply-send")));
    require(test::waitUntil([&] {
              const Json e = entryOf(threadOn(client, questionId), reply.toStdString());
              return !e.is_null() && e.value("parentId", Json()) == Json(zhouComment.toStdString());
            }),
            "the reply did not reach the dev server");

    // Hottest first, chosen by keyboard, and the replies opened in full.
    QQuickItem* hottest = s.find(QStringLiteral("comment-sort-hottest"));
    s.reveal(hottest);
    hottest->forceActiveFocus(Qt::TabFocusReason);
    s.key(Qt::Key_Space);
    const auto thread = scope.container()->read(commentThreadProvider(questionId));
    require(thread->state().commentSort == CommentSort::hottest, "Space did not choose 最热");
    require(test::waitUntil([&] { return !thread->state().commentLoading; }), "the thread did not reload");
    s.click(s.inEntry(zhouComment, QStringLiteral("comment-more-replies")));
    ok &= s.shootAll(QStringLiteral("comments_hottest_expanded"),
                [&] { s.reveal(s.find(QStringLiteral("comment-") + zhouComment)); });

    // Deleting the member's own comment asks first.
    s.click(s.inEntry(mineId, QStringLiteral("comment-delete")));
    test::runEventsFor(400);
    ok &= s.shootThemes(QStringLiteral("comments_delete_dialog"));
    s.click(s.find(QStringLiteral("comment-delete-confirm")));
    require(test::waitUntil([&] { return entryOf(threadOn(client, questionId), mine.toStdString()).is_null(); }),
            "the dev server still holds the deleted comment");

    // Signed out: a send keeps the text and asks to sign in.
    test::waitFor(user->logout());
    test::runEventsFor(400);
    const QString draft = QStringLiteral("游客也想说一句");
    s.click(s.find(QStringLiteral("comment-input")));
    s.commit(draft);
    s.click(s.find(QStringLiteral("comment-send")));
    test::runEventsFor(400);
    require(s.find(QStringLiteral("comment-go-login")) != nullptr, "no sign-in prompt");
    ok &= s.shootThemes(QStringLiteral("comments_guest_prompt"));
    s.click(s.find(QStringLiteral("comment-go-login")));
    require(test::waitUntil([&] { return router->visiblePage().page == QLatin1String("LoginPage"); }),
            "去登录 did not open the sign-in page");
    require(s.find(QStringLiteral("comment-input"))->property("text").toString() == draft, "the typed text was lost");
    std::cout << "dev server: posted, liked, replied and deleted as 小青; a guest was asked to sign in\n";
    window->close();
  } catch (const test::ShotFailure& f) {
    std::cerr << "comment_section_shots: " << f.what() << "\n";
    return 1;
  }
  return ok ? 0 : 1;
}
