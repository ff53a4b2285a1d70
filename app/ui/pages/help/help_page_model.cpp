/*
 * Runs the help page: the gold balance, the sheet of ways to earn gold, and the links into the
 * resource and gold pages. Balance and review flag are read from the container when asked for, and
 * changed() tells the page to read them again. Actions that need a formal account pass through
 * ensureRewardEligible(), which opens the sign-in page otherwise. A reward is claimed from the
 * service first; only if it was awarded is the outside page opened, and the balance is then
 * fetched again.
 */
#include "ui/pages/help/help_page_model.h"

#include <QUrl>

#include <optional>

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "core/config/build_settings.h"
#include "core/platform/external_links.h"
#include "data/areas/app_config/server_config_providers.h"
#include "data/areas/gold/gold_service.h"
#include "data/session/current_user_provider.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/route_transition.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const QString kLogin = QStringLiteral("/login");
const QString kUploadForm = QStringLiteral("/resource_upload");

// What each reward says and where it leads.
struct RewardTexts {
  QString awarded;
  QString alreadyToday;
  QString cannotOpen;
};

// A reward other than Review gets the Douyin texts, so a new kind needs a branch of its own here.
RewardTexts textsOf(HelpPageModel::Reward reward) {
  if (reward == HelpPageModel::Reward::Review) {
    return {QStringLiteral("评论成功后，请返回应用，刷新金币"), QStringLiteral("今日已领取评论奖励"),
            QStringLiteral("无法打开应用商店")};
  }
  return {QStringLiteral("关注成功后，请返回应用，刷新金币"), QStringLiteral("今日已领取抖音奖励"),
          QStringLiteral("无法打开抖音")};
}

// Rows start with a divider; sheetRows() takes it off the last one.
QVariantMap sheetRow(const QString& key, const QString& icon, const QString& iconTone, const QString& title,
                     const QString& badge, const QString& badgeTone, const QString& button, const QString& note) {
  return {{QStringLiteral("key"), key},     {QStringLiteral("icon"), icon},
          {QStringLiteral("iconTone"), iconTone}, {QStringLiteral("title"), title},
          {QStringLiteral("badge"), badge}, {QStringLiteral("badgeTone"), badgeTone},
          {QStringLiteral("button"), button}, {QStringLiteral("note"), note},
          {QStringLiteral("divider"), true}};
}

}  // namespace

HelpPageModel::HelpPageModel(QObject* parent) : PageModel(parent) {}

HelpPageModel::HelpPageModel(std::shared_ptr<state::Container> container, AppRouter* router, QObject* parent)
    : PageModel(std::move(container), router, parent) {
  componentComplete();
}

HelpPageModel::~HelpPageModel() = default;

void HelpPageModel::pageReady() {
  if (!hasContainer()) return;
  // Ready at once, since nothing here waits for a load: the known balance shows first and a fresh
  // one follows after the route transition.
  setPageStatus(PageStatus::Ready);
  // The balance and the flag are read on every change: a refreshed user or
  // configuration redraws the page at once.
  listen(currentUserProvider, [this](const auto&) { emit changed(); });
  listen(serverConfigProvider, [this](const auto&) { emit changed(); });
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) co_await guard->refreshBalance();
  });
}

qint64 HelpPageModel::balance() const {
  if (!hasContainer()) return 0;
  // There may be no user, which counts as a balance of 0.
  const auto& user = container()->read(currentUserProvider)->state();
  return user ? user->gold : 0;
}

bool HelpPageModel::showReviewReward() const {
  return hasContainer() && container()->read(serverConfigProvider)->state().showsVideoAndReviewRewards;
}

QVariantList HelpPageModel::sheetRows() const {
  QVariantList rows;
  rows << sheetRow(QStringLiteral("upload"), QStringLiteral("file_upload"), QStringLiteral("accent"),
                   QStringLiteral("上传资源被购买"), QStringLiteral("按成交奖励"), QStringLiteral("accent"),
                   QStringLiteral("去上传"), QString());
  // The daily reward is claimed by the online-time tracker by itself.
  rows << sheetRow(QStringLiteral("daily"), QStringLiteral("schedule"), QStringLiteral("green"),
                   QStringLiteral("每日使用 1 分钟"), QStringLiteral("+10"), QStringLiteral("gold"), QString(),
                   QStringLiteral("自动累计"));
  // Uses the value stored when the sheet was opened, not the live flag, so a configuration change
  // can't add or remove a row under the user's finger.
  if (sheetShowsReview_) {
    rows << sheetRow(QStringLiteral("review"), QStringLiteral("star"), QStringLiteral("gold"),
                     QStringLiteral("帮忙评价"), QStringLiteral("+50"), QStringLiteral("gold"),
                     QStringLiteral("去评价"), QString());
  }
  rows << sheetRow(QStringLiteral("douyin"), QStringLiteral("lightbulb"), QStringLiteral("accent"),
                   QStringLiteral("关注抖音"), QStringLiteral("+50"), QStringLiteral("gold"),
                   QStringLiteral("去关注"), QString());
  // toMap() returns a copy, so the changed map has to be written back into the list.
  QVariantMap last = rows.last().toMap();
  last.insert(QStringLiteral("divider"), false);
  rows.last() = last;
  return rows;
}

// On false the caller must stop. The sign-in page may have been pushed by then, and the action is
// not taken up again afterwards.
bool HelpPageModel::ensureRewardEligible() {
  if (!hasContainer()) return false;
  if (container()->read(currentUserProvider)->formalAccount()) return true;
  if (router()) router()->push(kLogin);
  return false;
}

void HelpPageModel::openProtected(const QString& location) {
  if (ensureRewardEligible() && router()) router()->push(location);
}

void HelpPageModel::openEarnGoldSheet() {
  // A second call while the sheet is open returns here and leaves the stored review choice as it
  // is.
  if (sheetOpen_ || !ensureRewardEligible()) return;
  // The review row follows the flag as it is now, for as long as the sheet is open.
  sheetShowsReview_ = showReviewReward();
  sheetOpen_ = true;
  emit sheetChanged();
}

void HelpPageModel::closeEarnGoldSheet() {
  if (!sheetOpen_) return;
  sheetOpen_ = false;
  emit sheetChanged();
}

void HelpPageModel::sheetAction(const QString& key) {
  // A second tap after the sheet has closed is dropped, so one opening leads to one action at
  // most.
  if (!sheetOpen_) return;
  // Read before closing, because sheetChanged can run connected handlers at once and one of them
  // might open the sheet anew.
  const bool reviewOffered = sheetShowsReview_;
  closeEarnGoldSheet();
  if (key == QLatin1String("upload")) {
    // No account check here: the sheet opens only after ensureRewardEligible() agreed. The claims
    // below check again, as they can also be started without the sheet.
    if (router()) router()->push(kUploadForm);
  } else if (key == QLatin1String("review") && reviewOffered) {
    claimReviewReward();
  } else if (key == QLatin1String("douyin")) {
    claimDouyinReward();
  }
}

void HelpPageModel::openGoldHistory() { openProtected(QStringLiteral("/gold-history")); }

void HelpPageModel::browseAllResources() {
  // Open to everyone, unlike the purchased and uploaded tabs, which go through openProtected().
  if (router()) router()->push(QStringLiteral("/resource_market?tab=0"));
}

void HelpPageModel::openPurchased() { openProtected(QStringLiteral("/resource_market?tab=1")); }

void HelpPageModel::openMyUploads() { openProtected(QStringLiteral("/resource_market?tab=2")); }

void HelpPageModel::openUploadForm() { openProtected(kUploadForm); }

void HelpPageModel::claimReviewReward() { launch(claimReward(Reward::Review), QStringLiteral("评论奖励")); }

void HelpPageModel::claimDouyinReward() { launch(claimReward(Reward::Douyin), QStringLiteral("抖音奖励")); }

QStringList HelpPageModel::targetLinks(Reward reward) {
  // On the desktop each target is one web page.
  return {QString::fromUtf8(reward == Reward::Review ? build::kReviewPageUrl : build::kDouyinProfileUrl)};
}

// Claims one reward and tells the outcome. The account check comes before anything is sent, so a
// user without a formal account is led to sign in and no claim is made.
QCoro::Task<> HelpPageModel::claimReward(Reward reward) {
  if (!ensureRewardEligible()) co_return;
  auto alive = guardOf(this);
  auto gold = container()->read(goldServiceProvider);
  const RewardTexts texts = textsOf(reward);
  // Three outcomes: no value when the call threw, false when there was nothing left to earn today,
  // true when gold was added.
  std::optional<bool> awarded;
  QString failure;
  try {
    auto claim = reward == Reward::Review ? gold->addForComment() : gold->addForDouyin();
    const GoldRewardResult result = co_await claim;
    awarded = result.awarded;
  } catch (const std::exception& e) {
    // Only the text is kept here; it is shown below, once the page is known to be still there.
    failure = friendlyErrorMessage(e);
  }
  // The page may have been destroyed during the wait, so this comes before any use of its members.
  if (!alive || !hasContainer()) co_return;
  if (!awarded) {
    showFailure(QStringLiteral("添加金币失败: ") + failure);
    co_return;
  }
  if (*awarded) {
    showMessage(texts.awarded);
    // The gold is already booked at this point; a link that fails to open adds a failure message
    // but takes nothing back.
    launchFirstAvailable(targetLinks(reward), texts.cannotOpen);
  } else {
    // Nothing is left to earn there: the answer stays on screen, not hidden
    // behind a browser or a failure to open one.
    showMessage(texts.alreadyToday);
  }
  // Reached for both answers of the service, but not after a failed claim.
  co_await refreshBalance();
}

// Tries the links in order and stops at the first that opens. Each one that is invalid, has no
// handler, fails or throws is logged with its reason, and the next is tried. The user sees
// failureText once, when none opened, which includes an empty list.
bool HelpPageModel::launchFirstAvailable(const QStringList& links, const QString& failureText) {
  auto opener = container()->read(externalLinkOpenerProvider);
  for (const QString& link : links) {
    QString error;
    try {
      const QUrl url(link);
      if (!url.isValid()) {
        error = QStringLiteral("链接无效");
      } else if (!opener->canOpen(url)) {
        error = QStringLiteral("没有能打开它的应用");
      } else if (opener->open(url)) {
        return true;
      } else {
        error = QStringLiteral("打开失败");
      }
    } catch (const std::exception& e) {
      // Qualified because the page model has an errorText of its own, which would hide the free
      // function.
      error = pellbrook::errorText(e);
    }
    LogUtils::log(QStringLiteral("打开外部链接失败: ") + link + QStringLiteral(", ") + error);
  }
  showFailure(friendlyErrorMessage(failureText));
  return false;
}

QCoro::Task<> HelpPageModel::refreshBalance() {
  if (!hasContainer()) co_return;
  auto user = container()->read(currentUserProvider);
  // A guest or a signed-out user has no balance to fetch, and only browses
  // here: the sign-in page opens when they ask for something that needs it.
  if (!user->signedIn() || user->guestSession()) co_return;
  try {
    // The new figure isn't handed back: it reaches the page through the currentUserProvider
    // listener set in pageReady(). A failure is only logged and the balance shown stays. No member
    // is used after the wait, so no guard is needed.
    co_await user->refreshGold();
  } catch (const std::exception& e) {
    LogUtils::log(QStringLiteral("刷新金币失败: ") + pellbrook::errorText(e));
  }
}

}  // namespace pellbrook
