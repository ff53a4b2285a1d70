/*
 * Fetches a subject's chapters and returns finished records. A reply passes requireSucceeded
 * first, then is parsed, then sorted or rolled up; a failure at any of these steps is thrown to
 * the caller.
 */
#include "data/areas/catalogue/catalogue_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/catalogue/init_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

// The id is taken by value, so the coroutine owns it while suspended.
QCoro::Task<std::vector<FlatChapter>> CatalogueService::chapterListFlat(QString subjectId) {
  try {
    auto request = init_->chapterListFlat(subjectId);
    const ApiResponse reply = co_await request;
    co_return readFlatChapters(requireSucceeded(reply.data, QStringLiteral("章节数据暂时无法加载，请稍后重试")));
  } catch (...) {
    LogUtils::log(QStringLiteral("加载章节平面列表失败: ") + errorText(std::current_exception()));
    // Rethrown after logging, so the caller still learns of it; parsing errors pass through here
    // as well.
    throw;
  }
}

QCoro::Task<std::vector<ChapterNode>> CatalogueService::chapterTree(QString subjectId) {
  auto request = init_->chapterListTree(subjectId);
  const ApiResponse reply = co_await request;
  const Json data = requireSucceeded(reply.data, QStringLiteral("Failed to load chapter tree"));
  // Unlike the flat list, null data is an error here and not an empty result.
  if (!data.is_array()) throw AppError(QStringLiteral("the chapter tree is not a list"));
  std::vector<ChapterNode> chapters;
  for (const Json& element : data) chapters.push_back(ChapterNode::fromJson(element));
  // Runs after all nodes are read, since a chapter's sums need its sub-chapters.
  normalizeChapterTree(chapters);
  co_return chapters;
}

const state::Provider<std::shared_ptr<CatalogueService>> catalogueServiceProvider(
    [](state::Ref& ref) { return std::make_shared<CatalogueService>(ref.watch(initApiServiceProvider)); },
    QStringLiteral("catalogueServiceProvider"));

}  // namespace pellbrook
