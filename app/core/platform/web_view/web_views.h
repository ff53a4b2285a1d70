#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/web_view/web_view_controller.h"

class QQmlEngine;

namespace pellbrook {

// The one place the app's web views are made, and the count of those alive.
// Nothing of the web engine runs until a page first asks for a view.
//
// Each view made becomes the current one (the last one wins). A page keeps
// the view it was given and disposes of exactly that one when it closes, so a
// page still open underneath keeps its content, and its view is current again.
class WebViews {
 public:
  static constexpr std::chrono::milliseconds kTimeout{15000};
  using Factory =
      std::function<QCoro::Task<std::shared_ptr<WebViewController>>(QQmlEngine*, WebViewOptions)>;

  // A new view in `engine`; throws PlatformError when the web engine cannot make one.
  static QCoro::Task<std::shared_ptr<WebViewController>> create(QQmlEngine* engine, WebViewOptions options);
  // create() within kTimeout, for a page item or model that may go away while
  // the view is made: null when it could not be made in time (logged), or when
  // `page` went meanwhile (the view made for it is disposed of).
  static QCoro::Task<std::shared_ptr<WebViewController>> createFor(QObject* page, WebViewOptions options);
  // Loads `url` in `controller` within kTimeout; failures and time-outs are logged and thrown.
  static QCoro::Task<> loadUrl(std::shared_ptr<WebViewController> controller, QUrl url);
  // Shows `html` as the page of `controller` within kTimeout; failures and time-outs are logged and thrown.
  static QCoro::Task<> loadHtml(std::shared_ptr<WebViewController> controller, QString html);
  // Releases `controller` (logged, never throws); it stops being current if it was.
  static void dispose(const std::shared_ptr<WebViewController>& controller);

  // The current view (null before the first page asked for one).
  static std::shared_ptr<WebViewController> controller();
  // How many views exist now (tests and the memory figures).
  static int liveControllers();

  // Tests: how views are made (null: the web engine), and a clean slate.
  static void setFactory(Factory factory);
  static void reset();
};

}  // namespace pellbrook
