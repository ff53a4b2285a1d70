/*
 * Runs one course in a web view and ties it to the signed-in user, the router's back handling and
 * the update guard. pageReady() builds the host, follows user and lifecycle changes, then calls
 * startView(), which picks a provisional owner, creates the controller and loads the entry
 * address. View events move the page between loading, ready and error, while web messages go to
 * the host, which calls back through the seams made in makeHost(). After a wait, coroutines check
 * a QPointer or a generation, since the page, view or owner may have changed meanwhile.
 */
#include "ui/pages/study_journey/study_journey_page_model.h"

#include <QPointer>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "core/async/launch.h"
#include "core/async/one_shot.h"
#include "core/errors/app_error.h"
#include "core/study_journey/journey_errors.h"
#include "data/areas/study_journey/journey_session.h"
#include "data/storage/secure_storage_service.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/route_pages.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using Self = QPointer<StudyJourneyPageModel>;
const QString kGuest = QStringLiteral("guest");

// The readable name of an error's type, for the log.
QString typeNameOf(const std::exception& error) {
  const char* raw = typeid(error).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && readable ? readable : raw);
  std::free(readable);
  return name.section(QStringLiteral("::"), -1);
}

QCoro::Task<std::optional<QString>> storedToken() {
  auto reading = SecureStorageService::getAccessToken();
  std::optional<QString> token = co_await std::move(reading);
  co_return token;
}

}  // namespace

StudyJourneyPageModel::StudyJourneyPageModel(QObject* parent) : HostedWebPageModel(parent) {
  loadTimer_.setSingleShot(true);
}

StudyJourneyPageModel::StudyJourneyPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                             QVariantMap arguments, bool active, Limits limits, Seams seams,
                                             QObject* parent)
    : HostedWebPageModel(std::move(container), router, std::move(seams.factory),
                         seams.frames ? std::move(seams.frames) : eventLoopFrameScheduler(), parent),
      limits_(limits),
      apiBaseUrl_(std::move(seams.apiBaseUrl)) {
  loadTimer_.setSingleShot(true);
  setArguments(arguments);
  active_ = active;
  componentComplete();
}

StudyJourneyPageModel::~StudyJourneyPageModel() {
  // Set first, because a QPointer to the page stays non-null until ~QObject runs; code that is
  // reached during teardown can tell only by this flag.
  disposed_ = true;
  endActivity();
  loadTimer_.stop();
  // The host's end advances its generations and epoch and cancels through the client.
  host_.reset();
  if (api_) api_->dispose();
  releaseController();  // at once: the engine may be going down with the page
  if (router()) router()->releasePop(this);
  if (lifecycle_) disconnect(lifecycle_.get(), nullptr, this, nullptr);
}

void StudyJourneyPageModel::setArguments(const QVariantMap& arguments) {
  if (arguments == arguments_) return;
  arguments_ = arguments;
  course_ = nav::studyJourneyCourseOf(arguments);
  // Trimming makes a blank id empty, and entryAddress() then opens the course's own entry. New
  // arguments do not by themselves reload a running view.
  knowledgePointId_ = arguments.value(QStringLiteral("knowledgePointId")).toString().trimmed();
  knowledgePointName_ = arguments.value(QStringLiteral("knowledgePointName")).toString().trimmed();
  emit configured();
}

void StudyJourneyPageModel::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  emit configured();
  if (!isReady() || disposed_) return;
  updatePopInterceptor();
  if (!active) {
    endActivity();
    return;
  }
  beginActivity();
  if (host_) {
    Json state = Json::object();
    state["state"] = "active";
    state["ownerKey"] = toStd(host_->ownerKey());
    launch(host_->send(QStringLiteral("studyJourneyAppState"), state), QStringLiteral("学习页面状态"));
  }
}

QString StudyJourneyPageModel::loadingTitle() const {
  return QStringLiteral("正在加载") + (course_ ? course_->name : QString()) + QStringLiteral("课程");
}

// The guest key is also the provisional answer while the stored session is still being read, so it
// counts as signed out only once the owner is resolved.
bool StudyJourneyPageModel::loginPromptShown() const {
  return host_ && host_->ownerResolved() && host_->ownerKey() == kGuest;
}

QString StudyJourneyPageModel::entryAddress() const {
  if (!course_) return {};
  return knowledgePointId_.isEmpty() ? course_->entry()
                                     : course_->knowledgePointEntry(knowledgePointId_, knowledgePointName_);
}

// An id " 42 " with a nickname gives "42"; the same id with a blank phone number and nickname
// gives "guest".
QString StudyJourneyPageModel::quickOwnerOf(const std::optional<User>& user) {
  if (!user) return kGuest;
  const QString id = user->id.trimmed();
  if (id.isEmpty() || (user->mobile.trimmed().isEmpty() && user->nickname.trimmed().isEmpty())) return kGuest;
  return id;
}

// Answers from memory alone: guestSessionStored_ remembers the last reading made by
// resolveOwner(), and either sign of a guest session outweighs a user record.
QString StudyJourneyPageModel::quickOwner() const {
  if (!hasContainer()) return kGuest;
  const auto notifier = container()->read(currentUserProvider);
  // A guest session's own account record is nobody's study data.
  if (guestSessionStored_ || notifier->guestSession()) return kGuest;
  return quickOwnerOf(notifier->state());
}

void StudyJourneyPageModel::makeHost() {
  const Self self(this);
  StudyJourneyApiOptions options;
  options.baseUrl = apiBaseUrl_;
  options.holdUpdates = [] {
    const auto activity = WindowsUpdateGuard::instance().beginActivity();
    return std::function<void()>([activity] { WindowsUpdateGuard::instance().endActivity(activity); });
  };
  JourneySessionProvider session = [self]() -> QCoro::Task<JourneySession> {
    const QString owner = self && self->host_ ? self->host_->ownerKey() : kGuest;
    auto reading = storedJourneySession(owner);
    JourneySession current = co_await std::move(reading);
    // A guest session is nobody's, whatever the page believes.
    if (current.guest) current.ownerKey = kGuest;
    co_return current;
  };
  api_ = std::make_unique<StudyJourneyApi>(std::move(session), std::move(options));

  // The seams hold a QPointer, so a late call after the page's end finds null: the address comes
  // back empty, owners as guest, actions do nothing and a request throws.
  JourneyHostSeams seams;
  seams.runScript = [self](QString script) -> QCoro::Task<> {
    if (!self || !self->controller_ || self->controller_->released()) co_return;
    // The local shared_ptr keeps the controller object alive through the wait even if the page
    // lets go of its own.
    const std::shared_ptr<WebViewController> controller = self->controller_;
    auto running = controller->runScript(std::move(script), self->limits_.script);
    co_await std::move(running);
  };
  seams.currentUrl = [self] { return self ? self->currentUrl_ : QString(); };
  seams.onScreen = [self] { return self && !self->disposed_; };
  seams.quickOwner = [self] { return self ? self->quickOwner() : kGuest; };
  seams.prepareOwner = [self]() -> QCoro::Task<QString> {
    if (!self) co_return kGuest;
    auto preparing = self->boundedOwner();
    const QString owner = co_await std::move(preparing);
    co_return owner;
  };
  seams.request = [self](JourneyRequest request) -> QCoro::Task<Json> {
    if (!self || !self->api_) throw JourneyStateError(journey_texts::kStopped);
    auto calling = self->api_->request(std::move(request));
    Json data = co_await std::move(calling);
    co_return data;
  };
  seams.cancelRequests = [self] {
    if (self && self->api_) self->api_->cancel();
  };
  seams.onGoBack = [self] {
    if (self) self->close();
  };
  seams.onLogin = [self] {
    if (self) self->login();
  };
  seams.ownerChanged = [self] {
    if (self) emit self->changed();
  };
  host_ = std::make_unique<JourneyHost>(*course_, std::move(seams));
}

void StudyJourneyPageModel::pageReady() {
  if (!course_ || !hasContainer()) {
    showError(kUnsupported);
    return;
  }
  // The host comes before everything below: startView() and followOwner() return without it, and
  // updatePopInterceptor() would release the back action instead of taking it.
  makeHost();
  lifecycle_ = container()->read(appLifecycleProvider);
  lifecycleState_ = lifecycle_->state();
  connect(lifecycle_.get(), &AppLifecycle::stateChanged, this, [this](AppLifecycleState state) {
    const bool returned = state == AppLifecycleState::Resumed && lifecycleState_ != AppLifecycleState::Resumed;
    lifecycleState_ = state;
    if (returned) launch(followOwner(), QStringLiteral("学习页面账号"));
  });
  const auto userFields = [](const std::optional<User>& user) {
    return user ? std::make_optional(std::make_tuple(user->id, user->mobile, user->nickname)) : std::nullopt;
  };
  // Stored before listening, so a notification with the same id, phone number and nickname is not
  // taken for a new user.
  followedUser_ = userFields(container()->read(currentUserProvider)->state());
  // Only who the user is matters: a new gold balance changes nothing.
  listen(currentUserProvider, [this, userFields](const auto&) {
    const auto fields = userFields(container()->read(currentUserProvider)->state());
    if (fields == followedUser_) return;
    followedUser_ = fields;
    launch(followOwner(), QStringLiteral("学习页面账号"));
  });
  if (active_) beginActivity();
  updatePopInterceptor();
  launch(startView(), QStringLiteral("学习页面启动"));
}

void StudyJourneyPageModel::reload() {
  if (host_) launch(startView(), QStringLiteral("学习页面重试"));
}

// Asks in turn the stored guest flag, the user in memory and the stored token, and only then
// refreshes the user. An exception at any of these steps gives guest.
QCoro::Task<QString> StudyJourneyPageModel::resolveOwner() {
  try {
    const Self self(this);
    // A guest session's account record is nobody's study data, whoever
    // opened the session (the API client opens one by itself).
    auto readingGuest = SecureStorageService::isGuest();
    const bool guest = co_await std::move(readingGuest);
    if (!self) co_return kGuest;
    // Kept for quickOwner(), which is called again below and at the next start and does not read
    // the storage itself.
    guestSessionStored_ = guest;
    if (guest) co_return kGuest;
    const QString quick = quickOwner();
    if (quick != kGuest) co_return quick;
    auto reading = storedToken();
    const std::optional<QString> token = co_await std::move(reading);
    if (!self || !token || token->trimmed().isEmpty()) co_return kGuest;
    auto notifier = container()->read(currentUserProvider);
    // A record with an id but no phone number or nickname is not refreshed; quickOwner() below
    // turns it into guest.
    if (!notifier->state() || notifier->state()->id.trimmed().isEmpty()) {
      auto refreshing = notifier->refreshUser(std::nullopt, /*syncAnalytics=*/false);
      co_await std::move(refreshing);
      if (!self) co_return kGuest;
    }
    co_return quickOwner();
  } catch (...) {
    co_return kGuest;
  }
}

QCoro::Task<QString> StudyJourneyPageModel::boundedOwner() {
  // The first of the resolution and the owner limit answers.
  OneShot<QString> answer;
  // The lambda captures nothing: the page pointer and the answer are parameters, which live in the
  // coroutine frame and so outlive this function.
  auto resolving = [](Self page, OneShot<QString> answer) -> QCoro::Task<> {
    if (!page) co_return;
    auto resolution = page->resolveOwner();
    const QString owner = co_await std::move(resolution);
    answer.complete(owner);
  };
  launch(resolving(Self(this), answer), QStringLiteral("学习页面账号"));
  // After 4000 ms by default the caller gets guest. The resolution runs on and can still set
  // guestSessionStored_, but its late owner is not returned.
  auto waiting = answer.wait(limits_.owner);
  const std::optional<QString> owner = co_await waiting;
  co_return owner.value_or(kGuest);
}

QCoro::Task<> StudyJourneyPageModel::settleStartOwner(int ownerGeneration) {
  const Self self(this);
  auto preparing = boundedOwner();
  const QString owner = co_await std::move(preparing);
  // If a newer start or followOwner() has moved the counter, its answer counts and this one is
  // dropped.
  if (!self || self->disposed_ || !self->host_ || self->host_->ownerGeneration() != ownerGeneration) co_return;
  auto changing = self->host_->changeOwner(owner);
  co_await std::move(changing);
}

QCoro::Task<> StudyJourneyPageModel::followOwner() {
  if (disposed_ || !host_) co_return;
  const Self self(this);
  // Advancing the counter retires resolutions already under way: a call holding 5 finds 6 after
  // its wait and returns. If the owner turns out unchanged, the running course is left alone.
  const int generation = host_->advanceOwnerGeneration();
  auto resolving = resolveOwner();
  const QString owner = co_await std::move(resolving);
  if (!self || self->disposed_ || !self->host_ || self->host_->ownerGeneration() != generation ||
      owner == self->host_->ownerKey()) {
    co_return;
  }
  auto changing = self->host_->changeOwner(owner);
  co_await std::move(changing);
}

bool StudyJourneyPageModel::current(int generation) const {
  return !disposed_ && host_ && host_->pageGeneration() == generation;
}

void StudyJourneyPageModel::setLoading(bool loading, int progress) {
  loading_ = loading;
  progress_ = progress;
  setPageStatus(loading ? PageStatus::Loading : PageStatus::Ready);
  emit changed();
}

void StudyJourneyPageModel::fail(const QString& text) {
  loadTimer_.stop();
  loading_ = false;
  showError(friendlyErrorMessage(text));
  emit changed();
}

QCoro::Task<> StudyJourneyPageModel::startView() {
  if (disposed_ || !host_) co_return;
  const Self self(this);
  loadTimer_.stop();
  // The owner known from memory serves at once; settleStartOwner() corrects it when the stored
  // session has been read.
  const int ownerGeneration = host_->beginOwner(quickOwner());
  launch(settleStartOwner(ownerGeneration), QStringLiteral("学习页面账号"));
  host_->reload();
  // Read after reload(), which begins a new page generation; viewOptions() takes the same value
  // for its callback.
  const int generation = host_->pageGeneration();
  exiting_ = false;
  currentUrl_.clear();
  setLoading(true, 0);
  releaseController();
  try {
    auto creating = factory_(viewOptions());
    std::shared_ptr<WebViewController> controller = co_await std::move(creating);
    // Another start may have run while the engine was being created. The page then belongs to that
    // start, so this controller is released instead of stored.
    if (!self || !self->current(generation)) {
      if (controller) controller->release();
      co_return;
    }
    if (!controller) throw PlatformError(QStringLiteral("webview_unavailable"));
    controller_ = controller;
    // Set before the handlers are connected: the load handlers ignore events while currentUrl_ is
    // not a study-journey address, and it was cleared above.
    currentUrl_ = entryAddress();
    subscribe(controller.get(), generation);
    // Registered before the load begins, so the entry page finds the message object when its own
    // scripts run.
    controller->addDocumentCreationScript(QStringLiteral("study-journey-bridge"),
                                          WebViewController::messageChannelScript(kMessageObject));
    emit changed();  // the web view shows
    loadTimer_.start(limits_.load);
    launch(loadEntry(controller, generation), QStringLiteral("学习页面加载"));
  } catch (const std::exception& error) {
    LogUtils::log(QStringLiteral("[StudyJourney] WebView initialization failed: ") + typeNameOf(error));
    if (!self) co_return;
    self->loadTimer_.stop();
    if (self->current(generation)) self->fail(kUnsupported);
  }
}

QCoro::Task<> StudyJourneyPageModel::loadEntry(std::shared_ptr<WebViewController> controller, int generation) {
  try {
    // The load's own end and failure reach the page through the view's events.
    auto loading = controller->loadUrl(QUrl(entryAddress()), limits_.load);
    co_await std::move(loading);
  } catch (const std::exception&) {
    Q_UNUSED(generation)
  }
}

WebViewOptions StudyJourneyPageModel::viewOptions() {
  WebViewOptions options;
  options.messageChannel = true;
  const Self self(this);
  // Captured by the callback below, so a refusal queued by an old view cannot stop its successor:
  // stopView() compares it with the present generation.
  const int generation = host_ ? host_->pageGeneration() : 0;
  options.navigationPolicy = [self, generation](const QUrl& url, bool mainFrame) {
    if (!mainFrame || isStudyJourneyUrl(url.toString())) return true;
    // Not from inside the engine's navigation callback.
    if (self) {
      QMetaObject::invokeMethod(self.data(), [self, generation] {
        if (self) self->stopView(generation);
      }, Qt::QueuedConnection);
    }
    return false;
  };
  return options;
}

void StudyJourneyPageModel::stopView(int generation) {
  // The navigation policy and urlChanged can both report the same move; the second call finds the
  // error state and changes nothing.
  if (!current(generation) || pageStatus() == PageStatus::Error) return;
  host_->navigationStarted();
  fail(kAddressChanged);
  // Nothing of an untrusted page runs on behind the error: the view goes, and
  // "重试" makes a new one.
  loadTimer_.stop();
  releaseController();
  currentUrl_.clear();
}

// Every handler here drops events of a generation that is over. The error checks keep a late start
// or finish from replacing an error text with the loading card or the course.
void StudyJourneyPageModel::subscribe(WebViewController* controller, int generation) {
  subscriptions_ << connect(controller, &WebViewController::urlChanged, this, [this, generation](const QUrl& url) {
    if (!current(generation)) return;
    currentUrl_ = url.toString();
    if (!isStudyJourneyUrl(currentUrl_)) stopView(generation);
  });
  subscriptions_ << connect(controller, &WebViewController::loadStarted, this, [this, generation](const QUrl&) {
    if (!current(generation) || !isStudyJourneyUrl(currentUrl_) || pageStatus() == PageStatus::Error) return;
    host_->navigationStarted();
    loadTimer_.start(limits_.load);
    setLoading(true, 0);
  });
  subscriptions_ << connect(controller, &WebViewController::loadFinished, this, [this, generation](const QUrl&) {
    if (!current(generation) || !isStudyJourneyUrl(currentUrl_) || pageStatus() == PageStatus::Error) return;
    loadTimer_.stop();
    setLoading(false, 100);
  });
  subscriptions_ << connect(controller, &WebViewController::loadFailed, this,
                            [this, generation](const QUrl&, const QString&) {
                              // A refused address has said what happened already.
                              if (!current(generation) || pageStatus() == PageStatus::Error) return;
                              fail(kLoadFailed);
                            });
  subscriptions_ << connect(controller, &WebViewController::webMessage, this, [this, generation](const QString& text) {
    if (current(generation)) launch(host_->receive(text, generation), QStringLiteral("学习页面消息"));
  });
  // The timer outlives each view, so the previous view's timeout handler is removed before this
  // generation's is connected.
  loadTimer_.disconnect(this);
  connect(&loadTimer_, &QTimer::timeout, this, [this, generation] {
    if (current(generation) && loading_) fail(kLoadTimedOut);
  });
}

void StudyJourneyPageModel::login() { launch(loginFlow(), QStringLiteral("学习页面登录")); }

QCoro::Task<> StudyJourneyPageModel::loginFlow() {
  // loggingIn_ keeps a second request from pushing another login page while this flow waits.
  if (disposed_ || !host_ || !active_ || loggingIn_ || !router()) co_return;
  const Self self(this);
  loggingIn_ = true;
  emit changed();
  try {
    // The token is compared as well as the owner, so signing in again to the same account is
    // noticed.
    auto readingBefore = storedToken();
    const std::optional<QString> tokenBefore = co_await std::move(readingBefore);
    if (!self || !self->host_) co_return;
    const QString ownerBefore = host_->ownerKey();
    auto pushed = router()->pushForResult(QStringLiteral("/login"));
    co_await std::move(pushed);
    // The result of the push is not used: token and owner decide. A page that went inactive
    // meanwhile skips the check.
    if (self && !self->disposed_ && self->active_) {
      try {
        auto refreshing = container()->read(currentUserProvider)->refreshUser(std::nullopt, false);
        co_await std::move(refreshing);
      } catch (...) {
        // What is in memory decides.
      }
      if (!self) co_return;
      auto readingAfter = storedToken();
      const std::optional<QString> tokenAfter = co_await std::move(readingAfter);
      if (!self) co_return;
      auto resolving = resolveOwner();
      const QString owner = co_await std::move(resolving);
      // Going from guest to "42" restarts the view. Going from "42" to "42" restarts it only if
      // the token changed, and ending as guest does not restart it.
      if (self && !self->disposed_ && owner != kGuest && (owner != ownerBefore || tokenAfter != tokenBefore)) {
        launch(self->startView(), QStringLiteral("学习页面登录后加载"));
      }
    }
  } catch (...) {
    // The flag is cleared below whatever failed.
  }
  if (!self) co_return;
  loggingIn_ = false;
  emit changed();
}

void StudyJourneyPageModel::close() {
  if (disposed_ || exiting_ || !host_) return;
  // Turns away repeated calls, and makes updatePopInterceptor() release the back action so that
  // leaving is not intercepted.
  exiting_ = true;
  updatePopInterceptor();
  emit changed();
  const Self self(this);
  const int generation = host_->pageGeneration();
  frames_([self, generation] {
    // A start in between has reset exiting_ and moved the generation, so this close is dropped.
    if (!self || !self->current(generation)) return;
    if (self->router() && self->router()->canPop()) {
      // Released before pop(), which could otherwise be intercepted and lead into back() again.
      self->router()->releasePop(self.data());
      self->router()->pop();
      return;
    }
    // A tab's page has nowhere to go back to: it stays usable.
    self->exiting_ = false;
    self->updatePopInterceptor();
    emit self->changed();
  });
}

void StudyJourneyPageModel::back() {
  if (disposed_ || exiting_ || !host_) return;
  // A ready course decides for itself and can ask to leave through onGoBack, which calls close().
  // Without a ready bridge, or in an error, the page closes directly.
  if (host_->bridgeReady() && pageStatus() != PageStatus::Error) {
    launch(host_->send(QStringLiteral("studyJourneyBack")), QStringLiteral("学习页面返回"));
    return;
  }
  close();
}

void StudyJourneyPageModel::updatePopInterceptor() {
  if (!isReady() || !router()) return;
  // An inactive, leaving or disposed page gives the back action up; setActive() and close() call
  // this after changing those flags.
  if (disposed_ || !active_ || exiting_ || entryId() <= 0 || !host_) {
    router()->releasePop(this);
    return;
  }
  const Self self(this);
  router()->interceptPop(entryId(), this, [self] {
    if (self) self->back();
  });
}

void StudyJourneyPageModel::beginActivity() {
  // The valid() checks here and in endActivity() let both be called repeatedly, so activity_
  // stands for at most one held activity.
  if (!activity_.valid()) activity_ = WindowsUpdateGuard::instance().beginActivity();
}

void StudyJourneyPageModel::endActivity() {
  if (!activity_.valid()) return;
  WindowsUpdateGuard::instance().endActivity(activity_);
  activity_ = {};
}

}  // namespace pellbrook
