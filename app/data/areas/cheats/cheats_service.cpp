/*
 * Fetches study tips, single articles and like toggles through CheatApiService, and turns replies
 * into records or a thrown ServiceError. CheatList plugs the same service into PagedList: its
 * loader asks for the subject and sortBy_ when a load starts, and cheatPage wraps the answer as a
 * page. Changing the order goes through chooseSort, which stores it and then refreshes.
 */
#include "data/areas/cheats/cheats_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/cheats/cheat_api_service.h"

namespace pellbrook {

QCoro::Task<std::vector<CheatItem>> CheatsService::list(QString subjectId, QString sortBy) {
  auto request = api_->list(subjectId, sortBy);
  const ApiResponse reply = co_await request;
  const Json data = requireSucceeded(reply.data, QStringLiteral("秘籍列表加载失败，请稍后重试"));
  co_return readCheatList(data);
}

QCoro::Task<CheatArticle> CheatsService::detail(QString cheatId) {
  auto request = api_->detail(cheatId);
  const ApiResponse reply = co_await request;
  // Judged by hand so that a msg of blanks counts as no message: "  " trims to "" and the fallback
  // text is thrown.
  if (!succeeded(reply.data)) {
    const Json* msg = presentField(reply.data, "msg");
    const QString said = msg ? textForm(*msg).trimmed() : QString();
    throw ServiceError(said.isEmpty() ? QStringLiteral("加载失败") : said);
  }
  const Json* data = presentField(reply.data, "data");
  // Without a data field the article is read from the top level of the reply.
  co_return CheatArticle::fromJson(data ? *data : reply.data);
}

// wasLiked and wasCount are not sent; they go to readCheatLike along with the reply.
QCoro::Task<CheatLikeState> CheatsService::toggleLike(QString cheatId, bool wasLiked, qint64 wasCount) {
  auto request = api_->like(cheatId);
  const ApiResponse reply = co_await request;
  const Json flat = requireSucceededFlat(reply.data, QStringLiteral("操作失败"));
  co_return readCheatLike(flat, wasLiked, wasCount);
}

namespace {

// Takes the service by value so the coroutine frame owns a reference across the co_await.
QCoro::Task<FetchedPage<CheatItem>> cheatPage(std::shared_ptr<CheatsService> service, QString subjectId,
                                              QString sortBy) {
  auto listing = service->list(subjectId, sortBy);
  std::vector<CheatItem> items = co_await listing;
  co_return FetchedPage<CheatItem>{std::move(items), false};
}

}  // namespace

CheatList::CheatList(std::shared_ptr<CheatsService> service, std::function<QString()> subjectId)
    : PagedList<CheatItem>(
          [this, service = std::move(service), subjectId = std::move(subjectId)](int) {
            return cheatPage(service, subjectId(), sortBy_);
          },
          1) {}

bool CheatList::chooseSort(const QString& sortBy) {
  if (sortBy == sortBy_) return false;
  // Must be stored before refresh(), because the loader reads sortBy_.
  sortBy_ = sortBy;
  refresh();
  return true;
}

const state::Provider<std::shared_ptr<CheatApiService>> cheatApiServiceProvider =
    apiServiceOnSharedClient<CheatApiService>("cheatApiServiceProvider");

const state::Provider<std::shared_ptr<CheatsService>> cheatsServiceProvider(
    [](state::Ref& ref) { return std::make_shared<CheatsService>(ref.watch(cheatApiServiceProvider)); },
    QStringLiteral("cheatsServiceProvider"));

}  // namespace pellbrook
