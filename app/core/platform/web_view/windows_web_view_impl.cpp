/*
 * Hands each page a web view controller of its own and tracks which one is current, in a record
 * separate from the one behind WebViews. initialize() runs the factory against the time limit,
 * records the controller only if it came in time and turns failures into null; initializeFor()
 * adds the check that the page still exists. The loads work on whichever controller they are
 * given, current or not. The record has no lock, so calls belong on one thread.
 */
#include "core/platform/web_view/windows_web_view_impl.h"

#include <QPointer>
#include <QQmlEngine>

#include <vector>

#include "core/async/launch.h"
#include "core/async/one_shot.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

struct SharedWebView {
  std::vector<std::weak_ptr<WebViewController>> controllers;  // creation order
  std::shared_ptr<WebViewController> current;
  // Follows the latest initialize() to finish: set on success, cleared on failure. Disposing of
  // the current controller sets it to whether another one took over.
  bool initialized = false;
  WindowsWebViewImpl::Factory factory;
};

SharedWebView& shared() {
  static SharedWebView state;
  return state;
}

void forgetDead() {
  auto& c = shared().controllers;
  std::erase_if(c, [](const std::weak_ptr<WebViewController>& w) {
    auto p = w.lock();
    return !p || p->released();
  });
}

QCoro::Task<std::shared_ptr<WebViewController>> createWithEngine(QQmlEngine* engine) {
  if (!engine) throw PlatformError(QStringLiteral("webview_unavailable"), QStringLiteral("no QML engine"));
  co_return WebViewController::create(*engine);
}

// The factory's result, or nothing when `limit` passes first.
QCoro::Task<std::optional<std::shared_ptr<WebViewController>>> createWithin(QQmlEngine* engine,
                                                                             std::chrono::milliseconds limit) {
  using Result = std::shared_ptr<WebViewController>;
  OneShot<std::pair<Result, std::exception_ptr>> outcome;
  // Copied before the launch, so a setFactory() or reset() during the creation does not affect it.
  auto factory = shared().factory ? shared().factory : WindowsWebViewImpl::Factory(createWithEngine);
  // Everything comes in as a parameter and lives in the coroutine's frame, because the task may
  // outlast this function when the limit passes.
  auto run = [](WindowsWebViewImpl::Factory f, QQmlEngine* e,
                OneShot<std::pair<Result, std::exception_ptr>> out) -> QCoro::Task<> {
    try {
      auto task = f(e);
      Result r = co_await std::move(task);
      out.complete({std::move(r), nullptr});
    } catch (...) {
      // Carried to the waiter as a value and rethrown there, so the launched task itself ends
      // normally.
      out.complete({nullptr, std::current_exception()});
    }
  };
  launch(run(factory, engine, outcome), QStringLiteral("WebView 创建"));
  auto wait = outcome.wait(limit);
  auto result = co_await wait;
  // Empty means the limit passed; a null controller from the factory comes back as a filled
  // optional.
  if (!result) co_return std::nullopt;
  if (result->second) std::rethrow_exception(result->second);
  co_return result->first;
}

}  // namespace

QCoro::Task<std::shared_ptr<WebViewController>> WindowsWebViewImpl::initialize(QQmlEngine* engine) {
  LogUtils::log(QStringLiteral("🪟 Windows WebView 初始化中..."));
  try {
    auto creating = createWithin(engine, kTimeout);
    auto made = co_await std::move(creating);
    // Both cases are reported as a time-out, and the handler below turns them into null for the
    // caller.
    if (!made || !*made) throw TimeoutError(QStringLiteral("web view creation timed out"));
    auto controller = std::move(*made);
    auto& s = shared();
    s.current = controller;
    s.initialized = true;
    forgetDead();
    s.controllers.push_back(controller);
    LogUtils::log(QStringLiteral("✅ Windows WebView 已初始化"));
    co_return controller;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ WebView 初始化异常: ") + errorText(e));
    shared().initialized = false;
    co_return std::shared_ptr<WebViewController>{};
  }
}

QCoro::Task<std::shared_ptr<WebViewController>> WindowsWebViewImpl::initializeFor(QObject* page) {
  QPointer<QObject> alive(page);
  auto initializing = initialize(qmlEngine(page));
  auto controller = co_await std::move(initializing);
  // `controller` may already be null from a failed initialize(); dispose() accepts that.
  if (!alive) {
    dispose(controller);
    co_return std::shared_ptr<WebViewController>{};
  }
  co_return controller;
}

// Does nothing, without an error, for a null or released controller. Taking the pointer by value
// keeps the controller alive until the load ends.
QCoro::Task<> WindowsWebViewImpl::loadUrl(std::shared_ptr<WebViewController> controller, QUrl url) {
  if (!controller || controller->released()) co_return;
  LogUtils::log(QStringLiteral("🌐 Windows WebView 加载 URL: ") + url.toString());
  try {
    auto load = controller->loadUrl(url, kTimeout);
    co_await std::move(load);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 加载 URL 失败: ") + errorText(e));
    throw;
  }
  LogUtils::log(QStringLiteral("✅ Windows WebView URL 加载完成: ") + url.toString());
}

QCoro::Task<> WindowsWebViewImpl::loadHtml(std::shared_ptr<WebViewController> controller, QString html) {
  if (!controller || controller->released()) co_return;
  // The size is logged first because the html is moved away below.
  LogUtils::log(QStringLiteral("🌐 Windows WebView 加载 HTML: %1 字符").arg(html.size()));
  try {
    auto load = controller->loadHtml(std::move(html), kTimeout);
    co_await std::move(load);
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("❌ 加载 HTML 失败: ") + errorText(e));
    throw;
  }
  LogUtils::log(QStringLiteral("✅ Windows WebView HTML 加载完成"));
}

void WindowsWebViewImpl::dispose(const std::shared_ptr<WebViewController>& controller) {
  auto& s = shared();
  if (!controller) return;
  try {
    controller->release();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 清理 WebView 异常: ") + errorText(e));
  }
  // Takes the released controller off the list, so that back() below is the newest one still live.
  // If A and then B were opened, closing B makes A current, while closing A leaves B current.
  forgetDead();
  if (s.current == controller) {
    // A page still open underneath keeps its own controller; it becomes current again.
    s.current = s.controllers.empty() ? nullptr : s.controllers.back().lock();
    s.initialized = s.current != nullptr;
  }
  LogUtils::log(QStringLiteral("✅ Windows WebView 已释放"));
}

std::shared_ptr<WebViewController> WindowsWebViewImpl::controller() { return shared().current; }

bool WindowsWebViewImpl::isInitialized() { return shared().initialized; }

QQuickItem* WindowsWebViewImpl::getWebViewWidget() {
  const auto& c = shared().current;
  return c ? c->view() : nullptr;
}

int WindowsWebViewImpl::liveControllers() {
  // Controllers that die without dispose() leave expired entries behind, which must not be
  // counted.
  forgetDead();
  return static_cast<int>(shared().controllers.size());
}

void WindowsWebViewImpl::setFactory(Factory factory) { shared().factory = std::move(factory); }

void WindowsWebViewImpl::reset() {
  auto& s = shared();
  for (auto& w : s.controllers) {
    if (auto c = w.lock()) c->release();
  }
  // Also clears the factory, so the next initialize() uses the web engine unless setFactory() is
  // called again.
  s = SharedWebView{};
}

}  // namespace pellbrook
