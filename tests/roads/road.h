#pragma once

// A user's road through the real app: the executable's window, start-up and
// router, against a dev server this road starts on 127.0.0.1, in a data folder
// of its own. Controls are found as a user finds them, by the text they show
// or their accessible name; clicks, keys and typing are real input events on
// the window; every wait has a time limit. A QML warning or error anywhere in
// the log fails the road (see RoadTest).
//
//   road.start();
//   road.click("模拟考试");
//   road.waitFor("开始考试");
//   road.press(Qt::Key_Escape);

#include <QAccessible>
#include <QDateTime>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pellbrook {
class AppBootstrap;
class AppRouter;
class FakeClock;
class StartupHost;
namespace devserver {
class DevServer;
}
}  // namespace pellbrook

namespace pellbrook::roads {

using namespace std::chrono_literals;

// What went wrong on a road: the step, what was on the screen.
class RoadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The QML warnings and errors logged in this process so far.
QStringList loggedFaults();
// Installed by the roads' main before anything logs.
void installFaultCatcher();

class Road {
 public:
  struct Options {
    // A first start shows the privacy agreement; otherwise it was accepted before.
    bool firstStart = false;
    // The server has newer questions than the app: the update page opens
    // some seconds after the start page shows.
    bool questionUpdate = false;
    // The window's size (the executable's own when empty).
    QSize windowSize;
  };

  Road();
  explicit Road(Options options);
  ~Road();
  Road(const Road&) = delete;
  Road& operator=(const Road&) = delete;

  // What start() does; change before it.
  Options& options() { return options_; }
  // Starts the dev server and the app; returns once the app's root is up (on
  // the privacy agreement at a first start, else on the home tab).
  void start();

  // ---- what a user sees ----
  // Waits until a control or text reading `text` (its text, accessible name or
  // placeholder, exactly) is shown.
  QQuickItem* waitFor(const QString& text, std::chrono::milliseconds limit = 10s);
  // Waits until some shown text contains `part`.
  void waitForContaining(const QString& part, std::chrono::milliseconds limit = 10s);
  // Waits until nothing shown reads `text`.
  void waitGone(const QString& text, std::chrono::milliseconds limit = 10s);
  // Whether something reading `text` is shown now.
  bool sees(const QString& text) const;
  // Every text shown now (for a failure's report and for checks).
  QStringList shownTexts() const;

  // ---- what a user does ----
  // Clicks the shown, enabled control reading `text` (scrolled into view).
  void click(const QString& text, std::chrono::milliseconds limit = 10s);
  // Clicks the control reading `text` in the nearest part of the page around
  // the text `near` that has one: "练习" of the chapter "数据表示".
  void clickNear(const QString& text, const QString& near);
  // Clicks the field named `field` (its label or placeholder) and types
  // `text` over what it holds.
  void type(const QString& field, const QString& text);
  // Types into whatever has the keyboard focus: ASCII as key presses, other
  // text as an input method commits it.
  void typeText(const QString& text);
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The `n`-th (from 0) shown choice (a control whose accessible role is a
  // check box or radio button) in the nearest part of the page around the
  // text `near` that has any: "the second option under 第 1 题".
  void choose(const QString& near, int n);
  // Clicks the middle of the seen part of `item` (scrolled into view).
  void clickItem(QQuickItem* item, const QString& what);
  // The user drags the window to another size.
  void resize(const QSize& size);
  // The back arrow of the page shown ("返回").
  void back();
  // Runs the app until `condition` holds, or fails the road with `what`.
  void waitUntil(const std::function<bool()>& condition, const QString& what,
                 std::chrono::milliseconds limit = 10s);

  // ---- accounts (through the app's pages, with the code the server prints) ----
  // From the 我 tab: the sign-in page, 立即注册, the form; back on the sign-in page.
  void registerAccount(const QString& phone, const QString& password, const QString& nickname);
  // From the 我 tab: the sign-in page, number and password, 登录; back on 我.
  void signIn(const QString& phone, const QString& password);
  // Both, for a road that only needs a member.
  void registerAndSignIn(const QString& phone, const QString& password, const QString& nickname);
  // From the 我 tab's settings: 退出登录, confirmed.
  void signOut();
  // The 我 tab and the hub as a guest meets them: 游客模式, the hub open as it
  // is, and what needs an account (赚金币) asking for the sign-in.
  void expectAGuest();
  // Opens a tab of the shell by its label.
  void openTab(const QString& label);

  // ---- the world around the app ----
  void stopServer();
  // The server again on the same port and data folder.
  void restartServer();
  devserver::DevServer& server();
  QString printedCode(const QString& phone, const QString& scene) const;
  // The app's clock, from now on a fake one at `now`.
  void setClock(const QDateTime& now);
  void advanceClock(qint64 seconds);

  // The user's home folder of this road (pictures go in "Pictures").
  QString homeFolder() const { return folder_.filePath(QStringLiteral("home")); }

  // ---- for checks ----
  QQuickWindow* window() const { return window_; }
  AppBootstrap* bootstrap() const;
  // The failure of the road so far with a picture of the window, as a message.
  [[noreturn]] void fail(const QString& what) const;

 private:
  void startServer(quint16 port);
  QQuickItem* findShown(const QString& text, bool toPress = false) const;
  void scrollIntoView(QQuickItem* item);
  void throwOnFault() const;

  Options options_;
  QTemporaryDir folder_;
  std::unique_ptr<devserver::DevServer> server_;
  quint16 port_ = 0;
  QStringList console_;
  std::shared_ptr<FakeClock> clock_;
  std::unique_ptr<StartupHost> host_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
};

// The fixture of every road: a road, and no QML fault logged by its end.
class RoadTest : public ::testing::Test {
 protected:
  void TearDown() override;
  Road road;
};

// The same for a road that starts as a first start.
class FirstStartRoadTest : public ::testing::Test {
 protected:
  FirstStartRoadTest() { road.options().firstStart = true; }
  void TearDown() override;
  Road road;
};

}  // namespace pellbrook::roads
