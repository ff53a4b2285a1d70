/*
 * Fetches one article by its id, decodes its body for display and lets the reader toggle a like on
 * it. Loading and liking run as coroutines started through launch(); both take a guard on the
 * model and test it after their await, so a reply that comes once the model is gone touches no
 * member. The like state is seeded from the loaded article and then replaced by each like reply.
 */
#include "ui/pages/cheats/cheats_detail_page_model.h"

#include "core/async/guard.h"
#include "core/async/launch.h"
#include "core/errors/app_error.h"
#include "data/areas/cheats/cheats_service.h"
#include "ui/navigation/route_transition.h"
#include "utils/content_decoding.h"
#include "utils/friendly_error.h"

namespace pellbrook {

CheatsDetailPageModel::CheatsDetailPageModel(QObject* parent) : PageModel(parent) {}

CheatsDetailPageModel::CheatsDetailPageModel(std::shared_ptr<state::Container> container, AppRouter* router,
                                             QString cheatId, QObject* parent)
    : PageModel(std::move(container), router, parent), cheatId_(std::move(cheatId)) {
  // Called by hand because the QML engine does this only for objects it creates itself.
  componentComplete();
}

void CheatsDetailPageModel::setCheatId(const QString& id) {
  // A new id is only stored here; load() reads it the next time it runs.
  if (id == cheatId_) return;
  cheatId_ = id;
  emit changed();
}

QString CheatsDetailPageModel::title() const {
  return article_.title.isEmpty() ? QStringLiteral("秘籍详情") : article_.title;
}

void CheatsDetailPageModel::pageReady() {
  if (!hasContainer()) return;
  auto guard = guardOf(this);
  scheduleAfterRouteTransition(this, [guard]() -> QCoro::Task<> {
    if (guard) launch(guard->load(), QStringLiteral("秘籍详情加载"));
    co_return;
  });
}

void CheatsDetailPageModel::reload() {
  if (hasContainer()) launch(load(), QStringLiteral("秘籍详情加载"));
}

QCoro::Task<> CheatsDetailPageModel::load() {
  auto guard = guardOf(this);
  showLoading();
  auto service = container()->read(cheatsServiceProvider);
  try {
    auto reading = service->detail(cheatId_);
    CheatArticle article = co_await reading;
    if (!guard) co_return;
    article_ = std::move(article);
    // A reload starts the like state afresh from the article, dropping what an earlier toggle
    // left.
    like_ = CheatLikeState{article_.hasLiked, article_.likeCount, QString()};
    body_ = decodeQuestionContent(article_.content);
    setPageStatus(PageStatus::Ready);
  } catch (...) {
    if (!guard) co_return;
    showError(friendlyErrorMessage(std::current_exception(), QStringLiteral("秘籍加载失败，请稍后重试")));
  }
  emit changed();
}

void CheatsDetailPageModel::toggleLike() {
  if (liking_ || !hasContainer() || pageStatus() == PageStatus::Loading || pageStatus() == PageStatus::Error) return;
  // Set before the launch, so a second tap ends at the check above.
  liking_ = true;
  emit changed();
  launch(like(), QStringLiteral("秘籍点赞"));
}

QCoro::Task<> CheatsDetailPageModel::like() {
  auto guard = guardOf(this);
  auto service = container()->read(cheatsServiceProvider);
  // like_ stays untouched until the reply, so a failure has nothing to roll back.
  const CheatLikeState before = like_;
  try {
    auto toggling = service->toggleLike(cheatId_, before.hasLiked, before.likeCount);
    CheatLikeState after = co_await toggling;
    if (!guard) co_return;
    like_ = after;
    // The server's own words when they are for users ("ok" is not): a like
    // that went through is never worded as a failure.
    const QString said = after.serverMessage.trimmed();
    const QString text = isBusinessMessage(said) ? said
                         : after.hasLiked        ? QStringLiteral("点赞成功")
                                                 : QStringLiteral("已取消点赞");
    showMessage(text, MessageKind::Info, kLikeMessageMs);
  } catch (const ServiceError& refusal) {
    if (!guard) co_return;
    showFailure(friendlyErrorMessage(refusal.message(), QStringLiteral("操作失败")));
  } catch (...) {
    if (!guard) co_return;
    showFailure(QStringLiteral("操作失败: ") + friendlyErrorMessage(std::current_exception()));
  }
  // Reached after success and after both kinds of failure; otherwise the button would stay busy.
  liking_ = false;
  emit changed();
}

}  // namespace pellbrook
