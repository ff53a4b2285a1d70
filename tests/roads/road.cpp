#include "roads/road.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <iostream>

#include "app_bootstrap/app_bootstrap.h"
#include "app_bootstrap/run_app.h"
#include "app_bootstrap/startup_host.h"
#include "core/async/clock.h"
#include "core/platform/desktop_platform.h"
#include "core/platform/frame_scheduler.h"
#include "core/platform/qml_engine_setup.h"
#include "core/platform/secure_store.h"
#include "data/storage/secure_storage_service.h"
#include "data/storage/storage_service.h"
#include "core/platform/preferences_store.h"
#include "dev_server.h"
#include "seed_bank.h"
#include "services/windows_update_service.h"

namespace pellbrook::roads {

namespace {

// ---- the log ----

QMutex& faultMutex() {
  static QMutex m;
  return m;
}
QStringList& faults() {
  static QStringList f;
  return f;
}
QtMessageHandler& previousHandler() {
  static QtMessageHandler h = nullptr;
  return h;
}

// What a QML fault says: a script error, a missing import or file, a binding
// that feeds itself.
bool isQmlFault(QtMsgType type, const QString& text) {
  if (type == QtDebugMsg || type == QtInfoMsg) return false;
  static const char* const kMarks[] = {"TypeError",        "ReferenceError", "Cannot read property", "is not installed",
                                       "Failed to load",   "Binding loop",   "is not a type",        "Unable to assign",
                                       "Cannot assign to", "is not defined", "SyntaxError",          "RangeError"};
  for (const char* mark : kMarks) {
    if (text.contains(QLatin1String(mark))) return true;
  }
  // Any other warning that names a QML file of the app.
  return text.contains(QLatin1String("qrc:/Pellbrook/")) || text.contains(QLatin1String(".qml:"));
}

void catchFault(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (isQmlFault(type, text)) {
    QMutexLocker lock(&faultMutex());
    faults() << text;
  }
  if (previousHandler()) previousHandler()(type, context, text);
}

// ---- the item tree ----

QString accessibleName(const QQuickItem* item) {
  for (QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
      return child->property("name").toString();
    }
  }
  return {};
}

int accessibleRole(const QQuickItem* item) {
  for (QObject* child : item->children()) {
    if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
      return child->property("role").toInt();
    }
  }
  return QAccessible::NoRole;
}

QString stringProperty(const QQuickItem* item, const char* name) {
  const QVariant value = item->property(name);
  if (value.metaType().id() != QMetaType::QString) return {};
  const QString text = value.toString();
  // Rich text reads as the user reads it.
  if (text.startsWith(QLatin1Char('<')) && Qt::mightBeRichText(text)) {
    return QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
  }
  return text.trimmed();
}

// Whether `item` reads `text`: what it shows, its accessible name, a field's placeholder.
bool reads(const QQuickItem* item, const QString& text) {
  return stringProperty(item, "text") == text || accessibleName(item).trimmed() == text ||
         stringProperty(item, "placeholderText") == text;
}

double shownOpacity(const QQuickItem* item) {
  double opacity = 1;
  for (const QQuickItem* i = item; i; i = i->parentItem()) opacity *= i->opacity();
  return opacity;
}

// The part of the window where `item` can be seen: its rectangle cut by the
// window and by every clipping item above it.
QRectF seenRect(const QQuickItem* item) {
  QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const QQuickWindow* window = item->window();
  if (window) rect &= QRectF(0, 0, window->width(), window->height());
  for (const QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
    if (i->clip()) rect &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
  }
  return rect;
}

bool shown(const QQuickItem* item) {
  return item->isVisible() && shownOpacity(item) > 0.01 && item->width() > 0 && item->height() > 0;
}

// Every shown item, parents before their children, siblings in paint order:
// the last one that matches is the one on top.
void collectShown(QQuickItem* item, std::vector<QQuickItem*>& out) {
  if (!item || !item->isVisible() || item->opacity() <= 0.01) return;
  out.push_back(item);
  for (QQuickItem* child : item->childItems()) collectShown(child, out);
}

QQuickItem* flickableAbove(QQuickItem* item) {
  for (QQuickItem* i = item->parentItem(); i; i = i->parentItem()) {
    if (i->inherits("QQuickFlickable")) return i;
  }
  return nullptr;
}

// A control a user presses: a button, a mouse area, or what says it is one.
bool pressable(const QQuickItem* item) {
  for (int up = 0; item && up <= 3; ++up, item = item->parentItem()) {
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea")) return true;
    switch (accessibleRole(item)) {
      case QAccessible::Button:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::PageTab:
      case QAccessible::MenuItem:
      case QAccessible::Link:
        return true;
      default:
        break;
    }
  }
  return false;
}

bool isTextInput(const QQuickItem* item) {
  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

QQuickItem* firstTextInput(QQuickItem* root) {
  std::vector<QQuickItem*> items;
  collectShown(root, items);
  for (QQuickItem* item : items) {
    if (isTextInput(item) && shown(item)) return item;
  }
  return nullptr;
}

// A popup (dialog, menu, sheet) shown but not yet, or no longer, open.
bool popupInTransition(QQuickWindow* window) {
  for (QQuickItem* top : window->contentItem()->childItems()) {
    if (!top->inherits("QQuickOverlay")) continue;
    for (QQuickItem* item : top->childItems()) {
      QObject* popup = item->parent();  // a popup's item belongs to its popup
      if (popup && popup->inherits("QQuickPopup") && popup->property("visible").toBool() &&
          !popup->property("opened").toBool()) {
        return true;
      }
    }
  }
  return false;
}

// A page sliding in or out: its navigator takes no clicks meanwhile.
bool pageInTransition(QQuickWindow* window) {
  std::vector<QQuickItem*> items;
  collectShown(window->contentItem(), items);
  for (QQuickItem* item : items) {
    if (item->inherits("QQuickStackView") && item->property("busy").toBool()) return true;
  }
  return false;
}

void settle() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

QStringList loggedFaults() {
  QMutexLocker lock(&faultMutex());
  return faults();
}

void installFaultCatcher() { previousHandler() = qInstallMessageHandler(catchFault); }

// ---- start and stop ----

Road::Road() : Road(Options{}) {}

Road::Road(Options options) : options_(options) {
  if (!folder_.isValid()) throw RoadFailure("no temporary folder");
  // Everything the app keeps goes under this road's folder.
  const auto under = [this](const char* name) {
    const QString path = folder_.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path.toUtf8();
  };
  qputenv("HOME", under("home"));
  qputenv("LOCALAPPDATA", under("local-app-data"));
  qputenv("XDG_DATA_HOME", under("home/.local/share"));
  qputenv("XDG_CONFIG_HOME", under("home/.config"));
  qputenv("XDG_CACHE_HOME", under("home/.cache"));
  // The session's tokens stay in this process.
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
}

Road::~Road() {
  // As the executable ends: the host (its app generations), then the engine
  // with the window.
  if (host_) StartupHost::setInstance(nullptr);
  host_.reset();
  engine_.reset();
  AppClock::setForTesting(nullptr);
  server_.reset();
  SecureStorageService::resetForTesting(std::make_shared<MemorySecureStore>());
  StorageService::setSharedPreferences(nullptr);
}

// The dev server holds newer questions than the app ships, so that a first
// start meets the update page some seconds in. A road sees it only when it
// asks: otherwise the server holds the very questions of the app.
void holdTheAppsQuestions(const QString& serverFolder) {
  QDir().mkpath(serverFolder);
  Json revisions = Json::object();
  {
    devserver::SeedBank bank(serverFolder);
    for (const Json& row : bank.rows("SELECT subjectid AS id, COALESCE(MAX(rowVersion), 0) AS top FROM Question "
                                     "GROUP BY subjectid")) {
      if (!row["id"].is_string()) continue;
      revisions[row["id"].get<std::string>()] = Json{{"rowVersion", row["top"]}, {"ids", Json::array()}};
    }
  }
  QFile file(serverFolder + QStringLiteral("/questions.json"));
  if (!file.open(QIODevice::WriteOnly)) throw RoadFailure("cannot write the dev server's questions");
  file.write(QByteArray::fromStdString(Json{{"revisions", revisions}}.dump()));
}

void Road::startServer(quint16 port) {
  devserver::DevServer::Options options;
  options.port = port;
  options.dataDir = folder_.filePath(QStringLiteral("dev-server"));
  // PELLBROOK_ROAD_VERBOSE=1 also prints the server's lines (seeing what a road asked).
  options.log = [this](const QString& line) {
    console_ << line;
    if (qEnvironmentVariableIntValue("PELLBROOK_ROAD_VERBOSE") == 1) std::cerr << line.toStdString() << std::endl;
  };
  server_ = std::make_unique<devserver::DevServer>(options);
  QString error;
  if (!server_->start(&error)) throw RoadFailure("the dev server did not start: " + error.toStdString());
  port_ = server_->port();
}

void Road::start() {
  if (!options_.questionUpdate) holdTheAppsQuestions(folder_.filePath(QStringLiteral("dev-server")));
  startServer(0);
  qputenv("PELLBROOK_API_BASE_URL", server_->baseUrl().toUtf8());
  if (!options_.firstStart) {
    PreferencesStore::open(QString::fromUtf8(qgetenv("LOCALAPPDATA")) + QStringLiteral("/Ambervale/Pellbrook"))
        ->setBool(StorageService::kPrivacyAgreementAcceptedKey, true);
  }
  // The update check would ask the maker's file server: no host is allowed.
  auto offlineUpdates = WindowsUpdateConfig::defaults();
  offlineUpdates.allowedHost.clear();
  std::vector<state::Override> overrides{state::overrideWithValue(windowsUpdateConfigProvider, offlineUpdates)};

  // As the executable starts: the host, the engine, the window, the start-up.
  host_ = std::make_unique<StartupHost>(StartupSteps::defaults(), eventLoopFrameScheduler(), std::move(overrides));
  StartupHost::setInstance(host_.get());
  engine_ = std::make_unique<QQmlApplicationEngine>();
  configureQmlEngine(*engine_);
  window_ = loadMainWindow(*engine_, *host_);
  if (!window_) fail(QStringLiteral("the window did not load"));
  DesktopWindowOptions windowOptions;
  if (options_.windowSize.isValid()) windowOptions.size = options_.windowSize;
  initDesktopWindow(window_, windowOptions);
  if (!QTest::qWaitForWindowExposed(window_)) fail(QStringLiteral("the window was never shown"));
  // Keys go to the active window only.
  window_->requestActivate();
  if (!QTest::qWaitForWindowActive(window_)) fail(QStringLiteral("the window never became active"));
  bool started = false;
  auto starting = [](StartupHost* host, bool* done) -> QCoro::Task<> {
    co_await host->prepareApplication();
    *done = true;
  }(host_.get(), &started);
  waitUntil([&] { return started; }, QStringLiteral("the start-up to finish"), 20s);
  if (!host_->bootstrap()) fail(QStringLiteral("the app did not start"));
  if (options_.firstStart) {
    waitFor(QStringLiteral("用户须知"), 20s);
  } else {
    waitFor(QStringLiteral("练题"), 20s);
  }
}

AppBootstrap* Road::bootstrap() const { return host_ ? host_->bootstrap() : nullptr; }

// ---- finding ----

QQuickItem* Road::findShown(const QString& text, bool toPress) const {
  if (!window_) return nullptr;
  std::vector<QQuickItem*> items;
  collectShown(window_->contentItem(), items);
  // On top first; one scrolled out of its list only when none is in view;
  // to be pressed, a control before a text that only reads the same (a
  // dialog's title and its button).
  QQuickItem* best = nullptr;
  int bestRank = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QQuickItem* item = *it;
    if (!reads(item, text) || !shown(item)) continue;
    int rank = 0;
    if (!seenRect(item).isEmpty()) {
      rank = 2;
    } else {
      // Its list must be in view: another tab's list is not scrolled to.
      // Only a list scrolled up or down: a pager's next page is not on the screen.
      QQuickItem* list = flickableAbove(item);
      const QRectF listSeen = list ? seenRect(list) : QRectF();
      const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      if (!listSeen.isEmpty() && whole.left() < listSeen.right() && whole.right() > listSeen.left()) rank = 1;
    }
    if (rank == 0) continue;
    if (toPress && pressable(item)) rank += 2;
    if (rank > bestRank) {
      best = item;
      bestRank = rank;
    }
  }
  return best;
}

bool Road::sees(const QString& text) const { return findShown(text) != nullptr; }

QStringList Road::shownTexts() const {
  QStringList texts;
  if (!window_) return texts;
  std::vector<QQuickItem*> items;
  collectShown(window_->contentItem(), items);
  for (QQuickItem* item : items) {
    if (!shown(item) || seenRect(item).isEmpty()) continue;
    for (const QString& text : {stringProperty(item, "text"), accessibleName(item).trimmed()}) {
      if (!text.isEmpty() && !texts.contains(text)) texts << text;
    }
  }
  return texts;
}

void Road::throwOnFault() const {
  const QStringList found = loggedFaults();
  if (!found.isEmpty()) fail(QStringLiteral("a QML fault was logged: ") + found.join(QStringLiteral("\n  ")));
}

void Road::waitUntil(const std::function<bool()>& condition, const QString& what, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    throwOnFault();
    if (std::chrono::steady_clock::now() >= deadline) fail(QStringLiteral("waited in vain for ") + what);
    settle();
  }
  throwOnFault();
}

QQuickItem* Road::waitFor(const QString& text, std::chrono::milliseconds limit) {
  QQuickItem* found = nullptr;
  waitUntil([&] { return (found = findShown(text)) != nullptr; }, QStringLiteral("\"%1\"").arg(text), limit);
  return found;
}

void Road::waitForContaining(const QString& part, std::chrono::milliseconds limit) {
  waitUntil([&] { return shownTexts().join(QLatin1Char('\n')).contains(part); },
            QStringLiteral("a text with \"%1\"").arg(part), limit);
}

void Road::waitGone(const QString& text, std::chrono::milliseconds limit) {
  waitUntil([&] { return findShown(text) == nullptr; }, QStringLiteral("\"%1\" to go").arg(text), limit);
}

// ---- doing ----

void Road::scrollIntoView(QQuickItem* item) {
  const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  for (int turn = 0; turn < 80; ++turn) {
    const QRectF seen = seenRect(item);
    if (seen.contains(seen.center()) && seen.height() >= std::min(whole.height(), 8.0) &&
        seen.width() >= std::min(whole.width(), 8.0)) {
      return;
    }
    QQuickItem* flickable = flickableAbove(item);
    if (!flickable) return;
    // A list the page is scrolling itself (to a question picked on a card)
    // comes to rest first.
    if (turn == 0) {
      double last = flickable->property("contentY").toDouble();
      auto still = std::chrono::steady_clock::now();
      const auto limit = still + 2s;
      while (std::chrono::steady_clock::now() < limit && std::chrono::steady_clock::now() - still < 150ms) {
        settle();
        const double now = flickable->property("contentY").toDouble();
        if (now != last) {
          last = now;
          still = std::chrono::steady_clock::now();
        }
      }
      continue;
    }
    const QRectF view = flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()));
    const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const bool down = now.center().y() > view.center().y();
    // A touchpad's scroll over the list's edge (a control in its middle may
    // take the wheel itself), a third of its height at a time.
    const QPointF at(view.left() + 2, view.center().y());
    const int step = int(std::max(40.0, view.height() / 3)) * (down ? -1 : 1);
    const double before = flickable->property("contentY").toDouble();
    QWheelEvent wheel(at, window_->mapToGlobal(at), QPoint(0, step), QPoint(0, step), Qt::NoButton, Qt::NoModifier,
                      Qt::ScrollUpdate, false);
    QGuiApplication::sendEvent(window_, &wheel);
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (flickable->property("contentY").toDouble() == before && std::chrono::steady_clock::now() < until) settle();
    if (flickable->property("contentY").toDouble() == before) return;  // at its end
  }
}

void Road::click(const QString& text, std::chrono::milliseconds limit) {
  QQuickItem* item = nullptr;
  waitUntil(
      [&] {
        item = findShown(text, true);
        return item && item->isEnabled();
      },
      QStringLiteral("\"%1\" to be clickable").arg(text), limit);
  if (seenRect(item).isEmpty()) {
    scrollIntoView(item);
    item = findShown(text, true);
    if (!item) fail(QStringLiteral("\"%1\" went away while scrolled to").arg(text));
  }
  clickItem(item, QStringLiteral("\"%1\"").arg(text));
}

void Road::clickItem(QQuickItem* item, const QString& what) {
  // A dialog that is still opening or closing takes the click for itself.
  waitUntil([this] { return !popupInTransition(window_) && !pageInTransition(window_); },
            QStringLiteral("dialogs and pages to finish coming and going"));
  scrollIntoView(item);
  // A user clicks what stands still: a page sliding in is waited for. Still
  // means unmoved for a while, not for a few polls: a loaded machine can poll
  // several times before the next frame lays the item out where it goes.
  QPointer<QQuickItem> target(item);
  QPointF last = item->mapToScene(QPointF());
  int stillPolls = 0;
  QElapsedTimer stillFor;
  stillFor.start();
  waitUntil(
      [&] {
        if (!target) return true;
        const QPointF now = target->mapToScene(QPointF());
        if (now != last) {
          stillPolls = 0;
          stillFor.restart();
        } else {
          ++stillPolls;
        }
        last = now;
        return stillPolls >= 3 && stillFor.elapsed() >= 150;
      },
      what + QStringLiteral(" to stand still"), 3s);
  if (!target) fail(what + QStringLiteral(" went away before it was clicked"));
  const QRectF seen = seenRect(item);
  if (seen.isEmpty()) fail(what + QStringLiteral(" cannot be reached to click"));
  QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, seen.center().toPoint());
  settle();
  throwOnFault();
}

void Road::clickNear(const QString& text, const QString& near) {
  QQuickItem* label = waitFor(near);
  for (QQuickItem* around = label; around; around = around->parentItem()) {
    std::vector<QQuickItem*> items;
    collectShown(around, items);
    QQuickItem* found = nullptr;
    for (QQuickItem* item : items) {
      if (reads(item, text) && shown(item) && (!found || (pressable(item) && !pressable(found)))) found = item;
    }
    if (!found) continue;
    if (!found->isEnabled()) fail(QStringLiteral("\"%1\" near \"%2\" is not enabled").arg(text, near));
    clickItem(found, QStringLiteral("\"%1\" near \"%2\"").arg(text, near));
    return;
  }
  fail(QStringLiteral("no \"%1\" near \"%2\"").arg(text, near));
}

void Road::choose(const QString& near, int n) {
  QQuickItem* label = waitFor(near);
  for (QQuickItem* around = label; around; around = around->parentItem()) {
    std::vector<QQuickItem*> items;
    collectShown(around, items);
    std::vector<QQuickItem*> choices;
    for (QQuickItem* item : items) {
      const int role = accessibleRole(item);
      if ((role == QAccessible::CheckBox || role == QAccessible::RadioButton) && shown(item)) choices.push_back(item);
    }
    if (choices.empty()) continue;
    if (n >= int(choices.size())) {
      fail(QStringLiteral("only %1 choices near \"%2\"").arg(choices.size()).arg(near));
    }
    clickItem(choices[std::size_t(n)], QStringLiteral("choice %1 near \"%2\"").arg(n).arg(near));
    return;
  }
  fail(QStringLiteral("no choice near \"%1\"").arg(near));
}

void Road::type(const QString& field, const QString& text) {
  QQuickItem* input = nullptr;
  waitUntil(
      [&] {
        // The text box the name belongs to: the box itself, the box around
        // its placeholder, the box beside its label.
        input = nullptr;
        QQuickItem* named = findShown(field);
        QQuickItem* around = named;
        for (int up = 0; around && up <= 2 && !input; ++up, around = around->parentItem()) {
          if (isTextInput(around)) input = around;
          else if (up > 0) input = firstTextInput(around);
        }
        return input && input->isEnabled();
      },
      QStringLiteral("the field \"%1\"").arg(field));
  clickItem(input, QStringLiteral("the field \"%1\"").arg(field));
  waitUntil([&] { return input->hasActiveFocus(); }, QStringLiteral("the field \"%1\" to take the focus").arg(field));
  QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(window_, Qt::Key_Backspace);
  typeText(text);
}

void Road::typeText(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128 && c.isPrint()) {
      QTest::keyClick(window_, c.toLatin1());
    } else {
      QObject* target = window_->focusObject();
      if (!target) fail(QStringLiteral("nothing has the focus to type into"));
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QCoreApplication::sendEvent(target, &commit);
    }
  }
  settle();
  throwOnFault();
}

void Road::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  waitUntil([this] { return !popupInTransition(window_) && !pageInTransition(window_); },
            QStringLiteral("dialogs and pages to finish coming and going"));
  QTest::keyClick(window_, key, modifiers);
  settle();
  throwOnFault();
}

void Road::resize(const QSize& size) {
  window_->resize(size);
  waitUntil([&] { return window_->size() == size && window_->contentItem()->size() == QSizeF(size); },
            QStringLiteral("the window to take its new size"));
  settle();
  throwOnFault();
}

void Road::back() { click(QStringLiteral("返回")); }

void Road::openTab(const QString& label) { click(label); }

// ---- accounts ----

QString Road::printedCode(const QString& phone, const QString& scene) const {
  const QRegularExpression pattern(QStringLiteral("验证码 %1 %2: (\\d{6})").arg(phone, scene));
  for (auto it = console_.crbegin(); it != console_.crend(); ++it) {
    const auto match = pattern.match(*it);
    if (match.hasMatch()) return match.captured(1);
  }
  return {};
}

void Road::registerAccount(const QString& phone, const QString& password, const QString& nickname) {
  openTab(QStringLiteral("我"));
  click(QStringLiteral("登录账号"));
  click(QStringLiteral("立即注册"));
  waitFor(QStringLiteral("注册"));
  type(QStringLiteral("昵称"), nickname);
  type(QStringLiteral("手机号"), phone);
  click(QStringLiteral("发送验证码"));
  QString code;
  waitUntil([&] { return !(code = printedCode(phone, QStringLiteral("register"))).isEmpty(); },
            QStringLiteral("the register code on the server's console"));
  type(QStringLiteral("验证码"), code);
  type(QStringLiteral("密码"), password);
  type(QStringLiteral("确认密码"), password);
  click(QStringLiteral("请阅读并同意《用户协议》和《隐私政策》"));
  click(QStringLiteral("立即注册"));
  // Back on the sign-in page, the number filled in.
  waitFor(QStringLiteral("登录"));
  waitGone(QStringLiteral("确认密码"));
}

void Road::signIn(const QString& phone, const QString& password) {
  if (!sees(QStringLiteral("请输入密码"))) {
    openTab(QStringLiteral("我"));
    click(QStringLiteral("登录账号"));
  }
  type(QStringLiteral("请输入手机号"), phone);
  type(QStringLiteral("请输入密码"), password);
  click(QStringLiteral("登录"));
  waitGone(QStringLiteral("请输入密码"), 15s);
  openTab(QStringLiteral("我"));
  waitGone(QStringLiteral("当前为游客模式"));
}

void Road::registerAndSignIn(const QString& phone, const QString& password, const QString& nickname) {
  registerAccount(phone, password, nickname);
  signIn(phone, password);
}

void Road::signOut() {
  openTab(QStringLiteral("我"));
  waitFor(QStringLiteral("主题中心"));
  click(QStringLiteral("设置"));
  click(QStringLiteral("退出登录"));
  click(QStringLiteral("确定"));
  openTab(QStringLiteral("我"));
  waitFor(QStringLiteral("当前为游客模式"), 15s);
}

void Road::expectAGuest() {
  openTab(QStringLiteral("我"));
  waitFor(QStringLiteral("当前为游客模式"));
  openTab(QStringLiteral("互助"));
  waitFor(QStringLiteral("我的金币"));
  click(QStringLiteral("赚金币"));
  waitFor(QStringLiteral("请输入密码"));
  press(Qt::Key_Escape);
  waitGone(QStringLiteral("请输入密码"));
}

// ---- the world ----

void Road::stopServer() {
  server_.reset();
  settle();
}

void Road::restartServer() {
  server_.reset();
  startServer(port_);
}

devserver::DevServer& Road::server() {
  if (!server_) fail(QStringLiteral("the dev server is stopped"));
  return *server_;
}

void Road::setClock(const QDateTime& now) {
  if (!clock_) {
    clock_ = std::make_shared<FakeClock>(now);
    AppClock::setForTesting(clock_);
  }
  clock_->set(now);
}

void Road::advanceClock(qint64 seconds) {
  if (!clock_) setClock(QDateTime::currentDateTime());
  clock_->advanceSeconds(seconds);
}

void Road::fail(const QString& what) const {
  QString report = what;
  report += QStringLiteral("\nshown: ") + shownTexts().mid(0, 60).join(QStringLiteral(" | "));
  // A picture of the window, where a person can look at it.
  const QString dir = qEnvironmentVariableIsSet("PELLBROOK_ROAD_SHOTS")
                          ? qEnvironmentVariable("PELLBROOK_ROAD_SHOTS")
                          : QDir::temp().filePath(QStringLiteral("pellbrook-road-failures"));
  if (window_ && QDir().mkpath(dir)) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = test ? QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') +
                                    QString::fromLatin1(test->name())
                              : QStringLiteral("road");
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (window_->grabWindow().save(file)) report += QStringLiteral("\npicture: ") + file;
  }
  throw RoadFailure(report.toStdString());
}

// ---- fixtures ----

namespace {
void expectNoFaults() {
  const QStringList found = loggedFaults();
  EXPECT_TRUE(found.isEmpty()) << "QML faults logged:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
}
}  // namespace

void RoadTest::TearDown() { expectNoFaults(); }
void FirstStartRoadTest::TearDown() { expectNoFaults(); }

}  // namespace pellbrook::roads
