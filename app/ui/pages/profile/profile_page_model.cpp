/*
 * Backs the profile tab. The user-related getters keep no copy: they read the current-user
 * provider afresh, and update() sets the page status and emits changed() so that bindings ask them
 * again. The data reset is a small state machine in resetStage_: closed, loading, confirm,
 * running, then restarting, or closed again after a failure. statisticsRun_ numbers the counting
 * runs, so that a count which ends after a cancel or a change of user is dropped. Coroutines start
 * through launch(), and those that use members after a wait check a guard first.
 */
#include "ui/pages/profile/profile_page_model.h"

#include <QTimer>
#include <QVariant>

#include "app_restart/restart_app.h"
#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/config/build_settings.h"
#include "core/errors/app_error.h"
#include "core/platform/external_links.h"
#include "data/areas/profile/data_reset.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/route_transition.h"
#include "ui/navigation/web_page_route.h"
#include "ui/pages/profile/reset_statistic_lines.h"
#include "ui/theme/theme_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kClosed = QStringLiteral("closed");
const QString kLoading = QStringLiteral("loading");
const QString kConfirm = QStringLiteral("confirm");
const QString kRunning = QStringLiteral("running");
const QString kRestarting = QStringLiteral("restarting");
// The restart replaces the whole window tree, its snack bar too: the message
// stays up this long over the spinner first.
constexpr int kRestartDelayMs = 1500;

}  // namespace

ProfilePageModel::ProfilePageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

void ProfilePageModel::pageReady() {
  // The header and the guest row follow every change of the session (a
  // refresh, a sign-in, a sign-out): the guest flag is the session's own.
  listenToUserData(currentUserProvider, [this](const auto&) { update(); });
  update();  // the bindings made before the container was known
  // The refresh has no say in the first picture: update() has already drawn the session as it
  // stands, and later changes come in through the listener above.
  scheduleAfterRouteTransition(this, [this] { return loadProfileState(); });
}

// Only the stages before the user's confirmation are undone; a reset that is already running goes
// on and reports its outcome. The new run number makes a count still under way return without
// writing its lines. The lines are cleared before the stage changes, so one resetChanged() covers
// both.
void ProfilePageModel::signedInUserChanged() {
  if (resetStage_ == kLoading || resetStage_ == kConfirm) {
    ++statisticsRun_;
    resetLines_.clear();
    setResetStage(kClosed);
  }
}

QCoro::Task<> ProfilePageModel::loadProfileState() {
  if (!hasContainer()) co_return;
  // The notifier is kept alive by the task: the page may close meanwhile.
  auto notifier = container()->read(currentUserProvider);
  // Nobody's record to read again once signed out.
  if (!notifier->signedIn()) co_return;
  // A failed refresh is only logged: the page status stays as update() set it, and no error view
  // appears from here.
  try {
    auto refreshing = notifier->refreshUser();
    co_await refreshing;
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("刷新个人信息失败: ") + pellbrook::errorText(e));
  }
}

// Tests for the container first, since a model made by QML starts without one. guest() and
// member() call this before anything else, which is why they can read the container without a test
// of their own.
bool ProfilePageModel::restored() const {
  return hasContainer() && container()->read(currentUserProvider)->restored();
}

void ProfilePageModel::update() {
  setPageStatus(restored() ? PageStatus::Ready : PageStatus::Loading);
  emit changed();
}

// False until the session is restored, so the guest row does not show up while it is still unknown
// who is there. During that time member() is false as well: the two are not opposites.
bool ProfilePageModel::guest() const {
  if (!restored()) return false;
  const auto notifier = container()->read(currentUserProvider);
  return notifier->guestSession() || !notifier->signedIn();
}

bool ProfilePageModel::member() const { return restored() && container()->read(currentUserProvider)->memberSignedIn(); }

QString ProfilePageModel::shownName(const User& user) {
  const QString nickname = user.nickname.trimmed();
  if (!nickname.isEmpty()) return nickname;
  const QString mobile = user.mobile.trimmed();
  // A number ending in 1234 gives "用户1234"; one of three characters or fewer, or a blank one,
  // gives "未设置昵称".
  return mobile.size() >= 4 ? QStringLiteral("用户") + mobile.right(4) : QStringLiteral("未设置昵称");
}

QString ProfilePageModel::title() const {
  if (!member()) return QStringLiteral("账号同步与恢复");
  // The dereference relies on the member() test above; avatarUrl() follows the same order.
  return shownName(*container()->read(currentUserProvider)->state());
}

QString ProfilePageModel::subtitle() const { return member() ? QString() : QStringLiteral("登录后同步数据"); }

QUrl ProfilePageModel::avatarUrl() const {
  if (!member()) return {};
  const auto& avatar = container()->read(currentUserProvider)->state()->avatarUrl;
  const QString address = avatar ? avatar->trimmed() : QString();
  return address.isEmpty() ? QUrl() : QUrl(address);
}

QString ProfilePageModel::accountDeletionTitle() const {
  return member() ? QStringLiteral("账号注销") : QStringLiteral("账号注销（需登录）");
}

double ProfilePageModel::contentWidthFor(double available) {
  if (available >= 1100) return 980;
  if (available >= 720) return 760;
  return available;
}

QUrl ProfilePageModel::officialQueryUrl() {
  return QUrl(QString::fromUtf8(build::kExamAuthorityOrigin) + QStringLiteral("/certMng/loginPage.jsp?src=1"));
}

void ProfilePageModel::openHeader() {
  if (router()) router()->push(member() ? kSettings : kLogin);
}

void ProfilePageModel::openSettings() {
  if (router()) router()->push(kSettings);
}

void ProfilePageModel::signInFromBanner() { launch(signInThenReload(), QStringLiteral("游客登录")); }

QCoro::Task<> ProfilePageModel::signInThenReload() {
  if (!router()) co_return;
  auto signingIn = router()->pushForResult(kLogin);
  // A sign-in reads the user from the server itself: the header follows the
  // session as it changes, with no second read.
  co_await signingIn;
}

void ProfilePageModel::openAppDownload() {
  pushWebPage(router(), QString::fromUtf8(build::kAppDownloadUrl), QStringLiteral("苹果/电脑端"));
}

void ProfilePageModel::openCustomerService() {
  pushWebPage(router(), QString::fromUtf8(build::kCustomerServiceUrl), QStringLiteral("客服中心"));
}

void ProfilePageModel::openOfficialQuery() {
  if (!hasContainer()) return;
  const QUrl url = officialQueryUrl();
  auto opener = container()->read(externalLinkOpenerProvider);
  // open() is tried only when canOpen() agrees, and a refusal by either ends in the same message.
  if (!opener->canOpen(url) || !opener->open(url)) showFailure(QStringLiteral("无法打开浏览器"));
}

void ProfilePageModel::openAccountDeletion() {
  // Without a member this leads to the sign-in page only; nothing here goes on to the deletion
  // page afterwards.
  if (router()) router()->push(member() ? kAccountDeletion : kLogin);
}

void ProfilePageModel::chooseTheme(const QString& name) {
  if (!hasContainer()) return;
  launch(container()->read(themeProvider)->setTheme(name), QStringLiteral("切换主题"));
}

void ProfilePageModel::setResetStage(const QString& stage) {
  // Setting the same stage again emits nothing, so a change of resetLines_ alone needs its own
  // resetChanged(), as in loadStatistics().
  if (resetStage_ == stage) return;
  resetStage_ = stage;
  emit resetChanged();
}

void ProfilePageModel::openResetDialog() {
  // Starting only from "closed" keeps a second tap from launching a second count. The stage must
  // be "loading" before the launch, because loadStatistics() throws its result away in any other
  // stage.
  if (resetStage_ != kClosed || !hasContainer()) return;
  resetLines_.clear();
  setResetStage(kLoading);
  launch(loadStatistics(), QStringLiteral("重置统计"));
}

QCoro::Task<> ProfilePageModel::loadStatistics() {
  auto alive = guardOf(this);
  // Tells apart runs that meet the same stage: opening makes this run 1, a cancel moves the
  // counter to 2 and reopening starts run 3. If the first count arrives now, the stage is
  // "loading" again, but 1 is not 3 and it is dropped.
  const int run = ++statisticsRun_;
  auto counting = loadResetStatistics(container());
  const ResetStatistics statistics = co_await counting;
  // The guard comes first because the other two tests read members, which are gone if the page was
  // closed during the wait.
  if (!alive || run != statisticsRun_ || resetStage_ != kLoading) co_return;
  resetLines_ = resetStatisticLines(statistics);
  // Announces the lines while the stage is still "loading", so they are in place when "confirm"
  // shows them.
  emit resetChanged();
  setResetStage(kConfirm);
}

void ProfilePageModel::cancelReset() {
  // From "running" on there is no way back, so a late cancel does nothing. The lines may stay:
  // openResetDialog() clears them.
  if (resetStage_ != kLoading && resetStage_ != kConfirm) return;
  ++statisticsRun_;
  setResetStage(kClosed);
}

void ProfilePageModel::confirmReset() {
  if (resetStage_ != kConfirm || !hasContainer()) return;
  // Leaving "confirm" before the launch turns a second tap into a no-op, so the reset cannot be
  // started twice.
  setResetStage(kRunning);
  launch(runReset(), QStringLiteral("重置数据"));
}

QCoro::Task<> ProfilePageModel::runReset() {
  auto alive = guardOf(this);
  auto resetting = resetUserData(container());
  const ResetOutcome outcome = co_await resetting;
  if (!alive) co_return;
  const bool done = outcome.kind == ResetOutcome::Kind::Done;
  // After a failure the dialog can be opened anew, as it needs "closed". After success the stage
  // stays at "restarting", which blocks a further reset until the app restarts.
  setResetStage(done ? kRestarting : kClosed);
  showMessage(outcome.message, done ? MessageKind::Info : MessageKind::Failure);
  // Every cached page and provider starts afresh.
  if (done) QTimer::singleShot(kRestartDelayMs, this, [] { restartApp(); });
}

}  // namespace pellbrook
