#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/container.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"

namespace pellbrook {

// The base of every page's model (and of the gates' and the main shell's):
// the provider container and the router it works with, the route of its page,
// and the subscriptions that live as long as the page.
//
// From QML the model finds its container and router in the page scope of the
// app root (see PageScope) when the component completes; a `router` set by the
// page wins. Tests hand both to the second constructor; a subclass's test
// constructor ends with componentComplete(), as QML would.
//
// Data of the signed-in user is listened to with listenToUserData: when
// another user signs in or the user signs out, signedInUserChanged() runs
// first (the page forgets what it shows of the previous user), then the
// provider, which drops its value on such a change itself, delivers the new
// user's data.
//
// The page's one async state is here: `status` ("loading", "ready", "empty",
// "error") and `errorText`, which the kit's AsyncValueView shows, and
// retry(), its "重试", which runs the page's own reload(). A page says
// something to the user with one signal, `message`; a model made by QML
// hands it to the window's snack bar (AppMessenger) by itself, so no page
// forwards it.
class PageModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(pellbrook::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(pellbrook::RouteLifecycle* route READ route WRITE setRoute NOTIFY routeChanged)
  Q_PROPERTY(QString status READ status NOTIFY pageStateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY pageStateChanged)

 public:
  // How a message looks: a failure is drawn apart from an information.
  enum class MessageKind { Info, Failure };
  Q_ENUM(MessageKind)
  // How long a message stays unless its page says otherwise.
  static constexpr int kMessageMs = 4000;

  enum class PageStatus { Loading, Ready, Empty, Error };

  explicit PageModel(QObject* parent = nullptr);
  PageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent = nullptr);
  ~PageModel() override;

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  RouteLifecycle* route() const { return route_; }
  void setRoute(RouteLifecycle* route);
  const std::shared_ptr<state::Container>& container() const { return container_; }
  // The container is there and not disposed (a restart disposes the old one).
  bool hasContainer() const { return container_ && !container_->isDisposed(); }
  // componentComplete has run.
  bool isReady() const { return ready_; }

  // "loading", "ready", "empty" or "error": the word of the kit's AsyncValueView.
  QString status() const;
  PageStatus pageStatus() const { return pageStatus_; }
  // Why the page failed to load (shown through friendlyErrorMessage); empty unless the status is "error".
  QString errorText() const { return errorText_; }
  // The error view's "重试": the page loads again.
  Q_INVOKABLE void retry();

  void classBegin() override {}
  // Takes the container and router of the page scope, then runs pageReady() once.
  void componentComplete() final;

 signals:
  void routerChanged();
  void routeChanged();
  void pageStateChanged();
  // Something for the user to read in a snack bar for `durationMs`.
  void message(const QString& text, pellbrook::PageModel::MessageKind kind, int durationMs);

 protected:
  // The model is set up: start listening and loading here.
  virtual void pageReady() {}
  // What retry() does: load the page's data again.
  virtual void reload() {}
  // The page shows again after a page pushed over it (a detail, a form) went
  // away: refresh what that page may have changed. Needs the page's route.
  virtual void pageShownAgain() {}

  void setPageStatus(PageStatus status, const QString& errorText = QString());
  void showLoading() { setPageStatus(PageStatus::Loading); }
  void showError(const QString& errorText) { setPageStatus(PageStatus::Error, errorText); }
  // What a page shows of an asynchronous list: its rows (`row(item)` each, kept
  // as a QVariantList for QML or as a vector of the page's own rows) and the
  // page's status, with the error's text (`errorWords(value)`) on failure. A
  // reload keeps the rows on screen; only a first load shows the spinner.
  template <class T, class Row, class ErrorWords, class Rows>
  void showAsyncRows(const state::AsyncValue<std::vector<T>>& value, Row row, ErrorWords errorWords, Rows& rows) {
    if (value.hasData()) {
      rows.clear();
      for (const T& item : value.value()) rows.push_back(row(item));
      setPageStatus(rows.empty() ? PageStatus::Empty : PageStatus::Ready);
    } else if (value.hasError()) {
      setPageStatus(PageStatus::Error, errorWords(value));
    } else if (rows.empty()) {
      setPageStatus(PageStatus::Loading);
    }
  }

  void showMessage(const QString& text, MessageKind kind = MessageKind::Info, int durationMs = kMessageMs) {
    emit message(text, kind, durationMs);
  }
  void showFailure(const QString& text, int durationMs = kMessageMs) {
    showMessage(text, MessageKind::Failure, durationMs);
  }
  // The router was replaced (`previous` may be null).
  virtual void routerReplaced(AppRouter* previous) { Q_UNUSED(previous) }
  // Another user signed in, or the user signed out: drop what the page shows
  // of the previous user. Runs before the user's providers tell their news.
  virtual void signedInUserChanged() {}

  // `onChange(value)` on every change of `provider`, until stopListening() or
  // the page goes.
  template <class P, class F>
  void listen(const P& provider, F&& onChange) {
    if (!hasContainer()) return;
    subscriptions_.push_back(container_->listen(provider, std::forward<F>(onChange)));
  }
  // The same for a provider that holds the signed-in user's data (its recipe
  // calls belongsToSignedInUser).
  template <class P, class F>
  void listenToUserData(const P& provider, F&& onChange) {
    if (!hasContainer()) return;
    followSignedInUser();
    listen(provider, std::forward<F>(onChange));
  }
  // Closes every subscription (a page that listens anew after a change of its arguments).
  void stopListening();
  // signedInUserChanged() runs on every change of the signed-in user from now on.
  void followSignedInUser();

 private:
  // A model made by QML: its messages go to the window's snack bar.
  void forwardMessagesToWindow();

  std::shared_ptr<state::Container> container_;
  QPointer<AppRouter> router_;
  QPointer<RouteLifecycle> route_;
  QMetaObject::Connection shownAgain_;
  std::vector<state::Subscription> subscriptions_;
  bool followsUser_ = false;
  bool ready_ = false;
  PageStatus pageStatus_ = PageStatus::Loading;
  QString errorText_;
};

}  // namespace pellbrook
