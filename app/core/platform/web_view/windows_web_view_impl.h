#pragma once

#include <QQuickItem>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/web_view/web_view_controller.h"

class QQmlEngine;

namespace pellbrook {

// The process-wide web view shared by the generic web pages, the video
// player and the study-material preview. Nothing of the web engine runs
// until a page first asks for a controller.
//
// Each initialize() makes a new controller, which becomes the current one
// (the last one wins). A page keeps the controller it was given and releases
// exactly that one when it closes, so a page still open underneath keeps its
// content.
class WindowsWebViewImpl {
 public:
  static constexpr std::chrono::milliseconds kTimeout{15000};
  using Factory = std::function<QCoro::Task<std::shared_ptr<WebViewController>>(QQmlEngine*)>;

  // A new controller, or null when the web engine could not make one within
  // the time limit (logged).
  static QCoro::Task<std::shared_ptr<WebViewController>> initialize(QQmlEngine* engine);
  // initialize() for a page item or model that may go away while the view is
  // made: a view made for a page gone meanwhile is disposed, and null returned.
  static QCoro::Task<std::shared_ptr<WebViewController>> initializeFor(QObject* page);
  // Loads `url` in `controller`; failures and time-outs are logged and thrown.
  static QCoro::Task<> loadUrl(std::shared_ptr<WebViewController> controller, QUrl url);
  // Shows `html` as the page of `controller`; failures and time-outs are logged and thrown.
  static QCoro::Task<> loadHtml(std::shared_ptr<WebViewController> controller, QString html);
  // Releases `controller` (logged, never throws); it stops being current if it was.
  static void dispose(const std::shared_ptr<WebViewController>& controller);

  // The current controller (null before the first page asked for one).
  static std::shared_ptr<WebViewController> controller();
  static bool isInitialized();
  // The current controller's view, or null.
  static QQuickItem* getWebViewWidget();
  // How many controllers exist now (tests and the memory figures).
  static int liveControllers();

  // Tests: how controllers are made (null: the web engine), and a clean slate.
  static void setFactory(Factory factory);
  static void reset();
};

}  // namespace pellbrook
