/*
 * Shows a mock exam in a web view and relays its messages to a MockExamHost. Each call of open()
 * takes a new number from attempt_, builds view and host for it, then loads the entry address; the
 * view's signals start documents, run the ready script and pass messages on. Work that outlasts a
 * suspension or waits for a signal carries its attempt number and gives up once current() denies
 * it. fail() ends an attempt and puts the page in its error state, while exit() leaves the page
 * through the router. Back presses go to the page first and to a leave dialog second.
 */
#include "ui/pages/mock_exam_v2/mock_exam_web_view_model.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/async/launch.h"
#include "core/async/timeout.h"
#include "core/errors/app_error.h"
#include "core/mock_exam/mock_exam_protocol.h"
#include "core/mock_exam/mock_exam_scripts.h"
#include "data/storage/app_storage_paths.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using Self = QPointer<MockExamWebViewModel>;

// Waits without blocking; the caller checks its attempt afterwards.
QCoro::Task<> pause(std::chrono::milliseconds limit) {
  // Nothing completes this one-shot, so the wait ends by its limit alone. It sits in the coroutine
  // frame and so lasts as long as the wait does.
  OneShot<bool> never;
  auto wait = never.wait(limit);
  co_await wait;
}

// Runs a script of the host in the attempt's web view.
QCoro::Task<> runInPage(std::shared_ptr<WebViewController> controller, QString script,
                        std::chrono::milliseconds limit) {
  // callbacks() passes a null controller for an attempt that is over. A late script then ends in
  // an exception for whoever awaits it and cannot reach the view of a newer attempt.
  if (!controller || controller->released()) {
    throw PlatformError(QStringLiteral("webview_released"), QStringLiteral("web view released"));
  }
  auto running = controller->runScript(std::move(script), limit);
  co_await std::move(running);
}

}  // namespace

MockExamWebViewModel::MockExamWebViewModel(QObject* parent) : HostedWebPageModel(parent) {
  profileFolder_ = AppStoragePaths::writableDataDirectory();
  watchdog_.setSingleShot(true);
  silentTimer_.setSingleShot(true);
  connect(&silentTimer_, &QTimer::timeout, this, [this] { pageSilent_ = true; });
}

// componentComplete() comes last, when the limits, folder and timers are in place, because getting
// ready can lead straight to open().
MockExamWebViewModel::MockExamWebViewModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                           Limits limits, ControllerFactory factory, FrameScheduler frames,
                                           QString profileFolder, QObject* parent)
    : HostedWebPageModel(std::move(container), router, std::move(factory), std::move(frames), parent),
      limits_(limits),
      profileFolder_(std::move(profileFolder)) {
  watchdog_.setSingleShot(true);
  silentTimer_.setSingleShot(true);
  connect(&silentTimer_, &QTimer::timeout, this, [this] { pageSilent_ = true; });
  componentComplete();
}

MockExamWebViewModel::~MockExamWebViewModel() {
  disposed_ = true;
  // The number moves before release(), so a callback that arrives while the host is being disposed
  // finds its attempt over and fail() ignores it.
  ++attempt_;
  release();  // the view at once: the engine may be going down with the page
  // A back press may still be suspended on its answer; false lets it end without leaving.
  if (leaveDialog_) leaveDialog_->complete(false);
  if (router()) router()->releasePop(this);
}

void MockExamWebViewModel::setBindingValue(const QVariant& value) {
  setBinding(value.value<MockExamBindingHandle>());
}

// Setting the same handle again must not restart a running exam. Before the page is ready the
// binding is only stored, and pageReady() opens it.
void MockExamWebViewModel::setBinding(MockExamBindingHandle binding) {
  if (binding == binding_) return;
  binding_ = std::move(binding);
  emit configured();
  if (isReady() && binding_) launch(open(), QStringLiteral("机考页面打开"));
}

void MockExamWebViewModel::pageReady() {
  updatePopInterceptor();
  if (hasContainer()) {
    lifecycle_ = container()->read(appLifecycleProvider);
    connect(lifecycle_.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
      // Without a host there is no exam to check. attempt_ is read when the signal arrives, so the
      // check belongs to the attempt running at that moment.
      if (state == AppLifecycleState::Resumed && host_) {
        launch(checkAccountOnResume(attempt_), QStringLiteral("机考账号检查"));
      }
    });
  }
  if (binding_) {
    launch(open(), QStringLiteral("机考页面打开"));
  } else {
    // Opened without an exam (only the launcher hands one over).
    setPageStatus(PageStatus::Error, kEntryUnavailable);
  }
}

void MockExamWebViewModel::updatePopInterceptor() {
  // Needs a ready page, a router and a positive entry id. The interceptor stays with the router
  // until releasePop(this), which both exit() and the destructor call.
  if (!isReady() || !router() || entryId() <= 0) return;
  const Self self(this);
  router()->interceptPop(entryId(), this, [self] {
    if (self) self->back();
  });
}

void MockExamWebViewModel::reload() {
  if (binding_) launch(open(), QStringLiteral("机考页面重新加载"));
}

void MockExamWebViewModel::setLoading(bool loading) {
  // The flag also steers the load signals: loadFailed counts only while it is set, and loadStarted
  // calls this method only while it is not.
  loading_ = loading;
  setPageStatus(loading ? PageStatus::Loading : PageStatus::Ready);
  emit changed();
}

WebViewOptions MockExamWebViewModel::viewOptions() {
  WebViewOptions options;
  options.messageChannel = true;
  // Answers that are not yet synchronised live in the page's storage: it must
  // outlive the process, one store per signed-in user.
  if (!profileFolder_.isEmpty()) {
    options.profile = signedInUserWebProfile(binding_->context.fields().userId, profileFolder_);
  }
  const Self self(this);
  // Copied, so the policy keeps judging by the address of its own attempt even if binding_ is
  // replaced.
  const QString entry = binding_->entry;
  options.navigationPolicy = [self, entry](const QUrl& url, bool mainFrame) {
    // Subframes may go anywhere. The main frame must match the entry as a whole string, so even
    // the same address with "#a" added is refused.
    if (!mainFrame || url.toString() == entry) return true;
    LogUtils::log(QStringLiteral("🚫 [MockExamWebView] 已阻止离开机考页面: ") + url.toString());
    // Not from inside the engine's navigation callback: the view goes with the attempt.
    if (self) {
      const int attempt = self->attempt_;
      // The attempt number is taken now and compared in fail() later: if a reload happens before
      // the queued call runs, the new attempt is left alone.
      QMetaObject::invokeMethod(self.data(), [self, attempt] {
        if (self && self->documentStarted_) self->fail(kAddressChanged, attempt);
      }, Qt::QueuedConnection);
    }
    return false;
  };
  return options;
}

MockExamPageCallbacks MockExamWebViewModel::callbacks(int attempt) {
  const Self self(this);
  MockExamPageCallbacks page;
  page.runScript = [self, attempt](QString script) {
    // Checked at each call, since the host may ask for a script after its attempt has ended. The
    // members are read only when the model still exists.
    const bool live = self && self->current(attempt);
    return runInPage(live ? self->controller_ : nullptr, std::move(script),
                     live ? self->limits_.script : std::chrono::milliseconds(0));
  };
  page.onClosed = [self, attempt] {
    if (self) self->fail(kAccountChanged, attempt);
  };
  page.onExit = [self] {
    if (self) self->exit();
  };
  page.onReady = [self, attempt] {
    if (!self || !self->current(attempt)) return;
    // The handshake is done, so the time limit for the connection no longer applies; left running,
    // it would fail a working page.
    self->watchdog_.stop();
    self->setLoading(false);
  };
  return page;
}

QCoro::Task<> MockExamWebViewModel::open() {
  // Taking the number first makes everything from the previous attempt stale before release()
  // tears it down.
  const int attempt = ++attempt_;
  release();
  if (!current(attempt) || !binding_) co_return;
  loading_ = true;
  documentStarted_ = false;
  setPageStatus(PageStatus::Loading);
  emit changed();
  const Self self(this);
  // Holds the binding through the suspensions below, during which setBinding() may replace the
  // member.
  const MockExamBindingHandle binding = binding_;
  try {
    validateMockExamEntry(binding->entry);
    auto creating = withTimeout(factory_(viewOptions()), limits_.create, QStringLiteral("web view creation"));
    std::shared_ptr<WebViewController> controller = co_await std::move(creating);
    // The view may arrive after a reload or after the page has closed. No member holds it yet, so
    // it has to be released here.
    if (!self || !self->current(attempt)) {
      if (controller) controller->release();
      co_return;
    }
    if (!controller) throw PlatformError(QStringLiteral("webview_unavailable"));
    // Host and controller are set before subscribe() and startDocument(): the first copies
    // controller_ into a handler, the second calls host_.
    host_ = std::make_shared<MockExamHost>(*binding, callbacks(attempt), channelGenerator_);
    controller_ = controller;
    currentUrl_ = binding->entry;
    subscribe(controller.get(), attempt);
    // Registered before loadUrl(), because a document creation script only affects documents
    // created after it was added.
    controller->addDocumentCreationScript(QStringLiteral("pellbrook-messages"),
                                          WebViewController::messageChannelScript(kMessageObject));
    startDocument(attempt);
    // startDocument() reports failure by ending the attempt, and then the view is already released
    // and must not load.
    if (!current(attempt)) co_return;
    emit changed();  // the web view shows
    // The ready tries start when the load has finished (see subscribe).
    auto loading = controller->loadUrl(QUrl(binding->entry), limits_.load);
    co_await std::move(loading);
  } catch (const std::exception& e) {
    if (!self) co_return;
    LogUtils::log(QStringLiteral("❌ [MockExamWebView] 打开失败: ") + QString::fromUtf8(e.what()));
    // If loadFailed has already ended this attempt, the number no longer matches and the first
    // error text stays.
    self->fail(kEntryUnavailable, attempt);
  }
}

void MockExamWebViewModel::subscribe(WebViewController* controller, int attempt) {
  const QString entry = binding_->entry;
  subscriptions_ << connect(controller, &WebViewController::urlChanged, this, [this, attempt, entry](const QUrl& url) {
    if (!current(attempt)) return;
    const QString text = url.toString();
    if (text != entry) {
      // Any other address ends the attempt, but only once a document has started.
      if (documentStarted_) fail(kAddressChanged, attempt);
      return;
    }
    currentUrl_ = text;
    if (!documentStarted_) startDocument(attempt);
  });
  subscriptions_ << connect(controller, &WebViewController::loadStarted, this,
                            [this, attempt, entry, loads = std::make_shared<int>(0)](const QUrl& url) {
                              if (!current(attempt)) return;
                              const bool firstLoad = (*loads)++ == 0;
                              if (!firstLoad && url.toString() == entry && host_) {
                                // The entry page again (a reload): a new document,
                                // connected again from the start.
                                startDocument(attempt);
                                if (!current(attempt)) return;
                              }
                              if (!loading_) setLoading(true);
                            });
  subscriptions_ << connect(controller, &WebViewController::loadFinished, this,
                            [this, attempt, view = std::weak_ptr<WebViewController>(controller_)](const QUrl&) {
                              auto controller = view.lock();
                              if (controller && current(attempt)) {
                                launch(bootstrap(attempt, controller), QStringLiteral("机考页面握手"));
                              }
                            });
  subscriptions_ << connect(controller, &WebViewController::loadFailed, this, [this, attempt](const QUrl&, const QString& error) {
    // Once the page has reported ready, a failing load no longer ends the exam.
    if (!current(attempt) || !loading_) return;
    LogUtils::log(QStringLiteral("❌ [MockExamWebView] 加载失败: ") + error);
    fail(kLoadFailed, attempt);
  });
  subscriptions_ << connect(controller, &WebViewController::webMessage, this, [this, attempt](const QString& message) {
    if (current(attempt)) launch(receive(message, attempt), QStringLiteral("机考页面消息"));
  });
}

void MockExamWebViewModel::startDocument(int attempt) {
  try {
    host_->documentStarted(currentUrl_);
  } catch (const std::exception&) {
    fail(kStartFailed, attempt);
    return;
  }
  documentStarted_ = true;
  // Stops the ready tries of the previous document, which compare this number before each run. The
  // silence of an earlier page is forgotten as well.
  ++document_;
  silentTimer_.stop();
  pageSilent_ = false;
  armTimer(attempt);
}

void MockExamWebViewModel::armTimer(int attempt) {
  watchdog_.stop();
  // The timer is reused for each document, so the old handler goes first; otherwise handlers would
  // pile up. Starting again gives a reloaded page the full limit.
  watchdog_.disconnect(this);
  connect(&watchdog_, &QTimer::timeout, this, [this, attempt] { fail(kNoConnection, attempt); });
  watchdog_.start(limits_.watchdog);
}

QCoro::Task<> MockExamWebViewModel::bootstrap(int attempt, std::shared_ptr<WebViewController> controller) {
  const Self self(this);
  // Script, interval, tries and limit are copied because the model may be gone after a suspension;
  // the loop then touches only locals until it has checked self.
  const QString script = mockExamReadyScript(binding_->entry);
  const auto interval = limits_.readyInterval;
  const int tries = limits_.readyTries;
  const auto scriptLimit = limits_.script;
  // The tries belong to the document whose load finished: once the page is
  // reloaded, a try left over would hand the new document the handshake
  // before its own scripts can take the reply.
  const int document = document_;
  // Every try runs: the host ignores ready messages after the handshake.
  for (int i = 0; i < tries; ++i) {
    if (!self || !self->current(attempt) || self->document_ != document) co_return;
    try {
      auto running = controller->runScript(script, scriptLimit);
      co_await std::move(running);
    } catch (...) {
      // A failed try is not an error of the page: the next one follows, and the watchdog decides
      // when no connection comes about.
      if (!self || !self->current(attempt)) co_return;
    }
    // No pause after the last try: with 3 tries there are 2 pauses.
    if (i + 1 < tries) co_await pause(interval);
  }
}

QCoro::Task<> MockExamWebViewModel::receive(QString message, int attempt) {
  const Self self(this);
  if (!current(attempt) || !host_) co_return;
  // Keeps the host alive until its answer is in, even if release() drops the member meanwhile.
  const std::shared_ptr<MockExamHost> host = host_;
  try {
    auto receiving = host->receive(std::move(message), currentUrl_);
    co_await std::move(receiving);
  } catch (...) {
    if (self) self->fail(kConnectionLost, attempt);
  }
}

void MockExamWebViewModel::fail(const QString& text, int attempt) {
  if (!current(attempt)) return;
  // Makes the first failure win: when attempt 4 fails the number becomes 5, and any later fail()
  // for 4 returns at once without replacing the text.
  ++attempt_;
  LogUtils::log(QStringLiteral("⚠️ [MockExamWebView] ") + text);
  release();
  loading_ = false;
  setPageStatus(PageStatus::Error, text);
  emit changed();
}

void MockExamWebViewModel::release() {
  watchdog_.stop();
  silentTimer_.stop();
  pageSilent_ = false;
  // The member is emptied before dispose(), so a nested release() finds no host and does not
  // dispose it twice.
  if (auto host = std::exchange(host_, nullptr)) {
    host->dispose();
    // It may be the caller (its onClosed): it goes once that call is over.
    QTimer::singleShot(0, QCoreApplication::instance(), [host] {});
  }
  documentStarted_ = false;
  releaseController();
}

void MockExamWebViewModel::back() { launch(goBack(), QStringLiteral("机考页面返回")); }

QCoro::Task<> MockExamWebViewModel::goBack() {
  // Stays set while the leave dialog is open, so further presses neither stack dialogs nor reach
  // the page.
  if (backInProgress_ || exiting_) co_return;
  backInProgress_ = true;
  const Self self(this);
  // A ready page decides itself, unless it let an earlier press go unanswered.
  if (host_ && !(host_->ready() && pageSilent_)) {
    const int attempt = attempt_;
    bool told = false;
    const std::shared_ptr<MockExamHost> host = host_;
    try {
      auto telling = host->back();
      told = co_await std::move(telling);
    } catch (...) {
      if (self) self->fail(kConnectionLost, attempt);
    }
    if (!self) co_return;
    if (told) {
      // The first press that was passed on starts the timer, and later ones do not extend it. If
      // it runs out, pageSilent_ is set and the next press on a ready page goes straight to the
      // dialog.
      if (!silentTimer_.isActive() && !pageSilent_) silentTimer_.start(limits_.silentPage);
      backInProgress_ = false;
      co_return;
    }
  }
  leaveDialog_.emplace();
  emit changed();
  auto answer = leaveDialog_->wait(std::chrono::milliseconds(-1));
  const std::optional<bool> leave = co_await answer;
  if (!self) co_return;
  leaveDialog_.reset();
  backInProgress_ = false;
  emit changed();
  // A wait that ends without an answer counts as staying.
  if (leave.value_or(false)) exit();
}

void MockExamWebViewModel::answerLeaveDialog(bool leave) {
  if (leaveDialog_) leaveDialog_->complete(leave);
}

QCoro::Task<> MockExamWebViewModel::checkAccountOnResume(int attempt) {
  const Self self(this);
  if (!current(attempt) || !host_) co_return;
  const std::shared_ptr<MockExamHost> host = host_;
  try {
    auto checking = host->checkAccount();
    co_await std::move(checking);
  } catch (...) {
    // An account that cannot be confirmed ends the attempt instead of letting the exam go on.
    if (self) self->fail(kAccountUnknown, attempt);
  }
}

void MockExamWebViewModel::exit() {
  if (disposed_ || exiting_) return;
  exiting_ = true;
  // The interceptor has to go first, or the pop below would be turned into another back press.
  if (router()) router()->releasePop(this);
  const Self self(this);
  // The pop runs later through the frame scheduler, when the model may be gone, hence the guard.
  frames_([self] {
    if (self && self->router()) self->router()->pop();
  });
}

}  // namespace pellbrook
