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
#include "ui/page_model/web_page_model.h"

namespace pellbrook {

// The base of the pages that host a web app in a web view of their own (the
// hosted mock exam, the study-journey course): the route entry whose pops the
// page takes over, the window whose frames it waits for, and the view of the
// current start with the page's subscriptions to it. Every start makes its
// view through the factory; releaseController() lets go of it. Both keep the
// signed-in user's state in the user's own persistent profile.
class HostedWebPageModel : public pellbrook::WebPageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int entryId READ entryId WRITE setEntryId NOTIFY configured)
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY configured)

 public:
  using ControllerFactory = std::function<QCoro::Task<std::shared_ptr<WebViewController>>(WebViewOptions)>;

  // Views are made in this page's QML engine; frames come from the event loop until the window is set.
  explicit HostedWebPageModel(QObject* parent = nullptr);
  // Tests: how views are made, frames awaited, and where profiles are kept ("" for none).
  HostedWebPageModel(std::shared_ptr<state::Container> container, AppRouter* router, ControllerFactory factory,
                     FrameScheduler frames, QString profileFolder = {}, QObject* parent = nullptr);

  int entryId() const { return entryId_; }
  void setEntryId(int id);
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  // The page asked to be popped.
  bool exiting() const { return exiting_; }

  // For tests.
  const QString& currentUrl() const { return currentUrl_; }

 signals:
  void configured();

 protected:
  WebStorage webStorage() const override { return WebStorage::SignedInUser; }
  // The route entry changed: the page's hold on its pops follows.
  virtual void updatePopInterceptor() = 0;
  // Ends the subscriptions to the view and lets go of it (releaseView).
  void releaseController();

  ControllerFactory factory_;
  FrameScheduler frames_;
  QList<QMetaObject::Connection> subscriptions_;
  // The address the view shows.
  QString currentUrl_;
  bool exiting_ = false;

 private:
  int entryId_ = 0;
  QPointer<QQuickWindow> window_;
};

}  // namespace pellbrook
