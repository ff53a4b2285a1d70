#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/frame_scheduler.h"
#include "core/platform/web_view/web_view_controller.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The base of the pages that host a web app in a web view of their own (the
// hosted mock exam, the study-journey course): the route entry whose pops the
// page takes over, the window whose frames it waits for, and the view of the
// current start with the page's subscriptions to it. Every start makes its
// view through the factory; releaseController() lets go of it.
class HostedWebPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY configured)
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY configured)
  Q_PROPERTY(QQuickItem* webView READ webView NOTIFY changed)

 public:
  using ControllerFactory = std::function<QCoro::Task<std::shared_ptr<WebViewController>>(WebViewOptions)>;

  // Views are made in this page's QML engine; frames come from the event loop until the window is set.
  explicit HostedWebPageModel(QObject* parent = nullptr);
  // Tests: how views are made and frames awaited.
  HostedWebPageModel(std::shared_ptr<state::Container> container, AppRouter* router, ControllerFactory factory,
                     FrameScheduler frames, QObject* parent = nullptr);

  int entryId() const { return entryId_; }
  void setEntryId(int id);
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  QQuickItem* webView() const { return controller_ ? controller_->view() : nullptr; }
  // The page asked to be popped.
  bool exiting() const { return exiting_; }

  // For tests.
  const std::shared_ptr<WebViewController>& controller() const { return controller_; }
  const QString& currentUrl() const { return currentUrl_; }

 signals:
  void configured();
  void changed();

 protected:
  // The route entry changed: the page's hold on its pops follows.
  virtual void updatePopInterceptor() = 0;
  // Lets go of the view and ends the subscriptions to it. While the page
  // lives it lets go first (changed) and the view goes after the current
  // event, never inside the view's own signal that may have led here; once
  // the page is disposed, at once: the engine may be going down with it.
  void releaseController();

  ControllerFactory factory_;
  FrameScheduler frames_;
  std::shared_ptr<WebViewController> controller_;
  QList<QMetaObject::Connection> subscriptions_;
  // The address the view shows.
  QString currentUrl_;
  bool exiting_ = false;
  // Set first by the page's destructor.
  bool disposed_ = false;

 private:
  int entryId_ = 0;
  QPointer<QQuickWindow> window_;
};

}  // namespace pellbrook
