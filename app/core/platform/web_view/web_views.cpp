/*
 * Makes web views for pages, remembers those alive and decides which one is current. createFor()
 * runs create() against a time limit, and create() asks the factory for a view and records it once
 * it is made. The record is shared by the whole process and has no lock, so these functions belong
 * on one thread. It holds views weakly, apart from the current one, which it keeps alive until
 * that is replaced, disposed of or reset.
 */
#include "core/platform/web_view/web_views.h"

#include <QPointer>
#include <QQmlEngine>

#include <vector>

#include "core/async/launch.h"
#include "core/async/one_shot.h"
#include "core/errors/app_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

struct MadeViews {
  std::vector<std::weak_ptr<WebViewController>> controllers;  // creation order
  std::shared_ptr<WebViewController> current;
  WebViews::Factory factory;
};

MadeViews& made() {
  static MadeViews state;
  return state;
}

// Drops views that are destroyed or released. Both tests are needed, because a page may still hold
// a pointer to a view that was already released.
void forgetDead() {
  auto& c = made().controllers;
  std::erase_if(c, [](const std::weak_ptr<WebViewController>& w) {
    auto p = w.lock();
    return !p || p->released();
  });
}

QCoro::Task<std::shared_ptr<WebViewController>> createWithEngine(QQmlEngine* engine, WebViewOptions options) {
  if (!engine) throw PlatformError(QStringLiteral("webview_unavailable"), QStringLiteral("no QML engine"));
  co_return WebViewController::create(*engine, std::move(options));
}

// The view made, or nothing when `limit` passes first.
QCoro::Task<std::optional<std::shared_ptr<WebViewController>>> createWithin(QQmlEngine* engine, WebViewOptions options,
                                                                            std::chrono::milliseconds limit) {
  using Result = std::shared_ptr<WebViewController>;
  OneShot<std::pair<Result, std::exception_ptr>> outcome;
  // The lambda captures nothing and takes what it needs as parameters, which are kept in the
  // coroutine's frame. Captures would die with `run` when createWithin() returns on a time-out,
  // while the launched task still goes on.
  auto run = [](QQmlEngine* e, WebViewOptions o, OneShot<std::pair<Result, std::exception_ptr>> out) -> QCoro::Task<> {
    try {
      auto task = WebViews::create(e, std::move(o));
      Result r = co_await std::move(task);
      out.complete({std::move(r), nullptr});
    } catch (...) {
      out.complete({nullptr, std::current_exception()});
    }
  };
  launch(run(engine, std::move(options), outcome), QStringLiteral("WebView 创建"));
  auto wait = outcome.wait(limit);
  auto result = co_await wait;
  if (!result) co_return std::nullopt;
  if (result->second) std::rethrow_exception(result->second);
  co_return result->first;
}

}  // namespace

QCoro::Task<std::shared_ptr<WebViewController>> WebViews::create(QQmlEngine* engine, WebViewOptions options) {
  auto factory = made().factory ? made().factory : Factory(createWithEngine);
  auto creating = factory(engine, std::move(options));
  auto controller = co_await std::move(creating);
  if (!controller) co_return controller;
  // Recorded when the factory is done, not when it was asked: if A is asked for first but B is
  // ready sooner, the list reads B, A and A ends up current.
  auto& s = made();
  s.current = controller;
  forgetDead();
  s.controllers.push_back(controller);
  co_return controller;
}

QCoro::Task<std::shared_ptr<WebViewController>> WebViews::createFor(QObject* page, WebViewOptions options) {
  QPointer<QObject> alive(page);
  std::shared_ptr<WebViewController> controller;
  LogUtils::log(QStringLiteral("🪟 Windows WebView 初始化中..."));
  try {
    auto creating = createWithin(page ? qmlEngine(page) : nullptr, std::move(options), kTimeout);
    auto result = co_await std::move(creating);
    if (!result || !*result) throw TimeoutError(QStringLiteral("web view creation timed out"));
    controller = std::move(*result);
    LogUtils::log(QStringLiteral("✅ Windows WebView 已初始化"));
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ WebView 初始化异常: ") + errorText(e));
    co_return std::shared_ptr<WebViewController>{};
  }
  // The page went while the view was being made, or was null from the start. No page would close
  // this view, so it is released here.
  if (!alive) {
    dispose(controller);
    co_return std::shared_ptr<WebViewController>{};
  }
  co_return controller;
}

// `controller` is taken by value so that it stays alive while the load is suspended. A null or
// released one completes at once without an error.
QCoro::Task<> WebViews::loadUrl(std::shared_ptr<WebViewController> controller, QUrl url) {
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

QCoro::Task<> WebViews::loadHtml(std::shared_ptr<WebViewController> controller, QString html) {
  if (!controller || controller->released()) co_return;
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

void WebViews::dispose(const std::shared_ptr<WebViewController>& controller) {
  auto& s = made();
  if (!controller) return;
  try {
    controller->release();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("⚠️ 清理 WebView 异常: ") + errorText(e));
  }
  // Must come before the choice below, or the view just released could be picked again. With A, B
  // and C made in that order and B closed first, closing C makes A current.
  forgetDead();
  if (s.current == controller) {
    // A page still open underneath keeps its own view; it becomes current again.
    s.current = s.controllers.empty() ? nullptr : s.controllers.back().lock();
  }
  LogUtils::log(QStringLiteral("✅ Windows WebView 已释放"));
}

std::shared_ptr<WebViewController> WebViews::controller() { return made().current; }

int WebViews::liveControllers() {
  forgetDead();
  return static_cast<int>(made().controllers.size());
}

void WebViews::setFactory(Factory factory) { made().factory = std::move(factory); }

// Releases the views still alive before dropping the record. The fresh record has no factory
// either, so the web engine is used again.
void WebViews::reset() {
  auto& s = made();
  for (auto& w : s.controllers) {
    if (auto c = w.lock()) c->release();
  }
  s = MadeViews{};
}

}  // namespace pellbrook
