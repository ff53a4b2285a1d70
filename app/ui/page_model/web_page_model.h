#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/platform/web_view/web_view_controller.h"
#include "ui/page_model/page_model.h"

namespace pellbrook {

// The base of every page that shows a web view: the view it holds, the rule
// by which it lets go of it, and the choice of where its web content keeps
// what it stores. Views are made by WebViews.
class WebPageModel : public pellbrook::PageModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QQuickItem* webView READ webView NOTIFY changed)

 public:
  explicit WebPageModel(QObject* parent = nullptr);
  // Tests: a model outside QML, whose views keep their storage under `profileFolder`.
  WebPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QString profileFolder,
               QObject* parent = nullptr);
  ~WebPageModel() override;

  QQuickItem* webView() const { return controller_ ? controller_->view() : nullptr; }
  const std::shared_ptr<WebViewController>& controller() const { return controller_; }

 signals:
  void changed();

 protected:
  // What the page's web content stores: nothing that outlives the page, or
  // the signed-in user's state (unsent answers, a course's progress).
  enum class WebStorage { OffTheRecord, SignedInUser };
  virtual WebStorage webStorage() const { return WebStorage::OffTheRecord; }
  // The profile of a view made for `userId` ("" for nobody): persistent and
  // the user's own for a page that keeps the user's state, else none (the
  // engine's off-the-record profile).
  WebViewProfile profileFor(const QString& userId) const;

  // A view made within WebViews' time limit with the page's profile for
  // nobody; null when none could be made or the page went meanwhile.
  QCoro::Task<std::shared_ptr<WebViewController>> createView(WebViewOptions options = {});
  // Holds `controller`, letting go of the one held before.
  void holdView(std::shared_ptr<WebViewController> controller);
  // Lets go of the view. While the page lives it lets go first (changed) and
  // the view goes after the current event, never inside the view's own
  // signal that may have led here; once the page is disposed, at once: the
  // engine may be going down with it.
  void releaseView();
  // The page goes: from now on every view is let go of at once.
  void disposeView();

  std::shared_ptr<WebViewController> controller_;
  // Set first by the page's destructor.
  bool disposed_ = false;

 private:
  QString profileFolder_;
};

}  // namespace pellbrook
