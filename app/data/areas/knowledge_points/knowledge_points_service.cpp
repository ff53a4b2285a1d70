/*
 * Fetches a subject's knowledge points through the catalogue endpoints and turns the replies into
 * records. Both methods await the request, have requireSucceeded check the reply and only then
 * parse it; the tree is also normalised before it is handed out.
 */
#include "data/areas/knowledge_points/knowledge_points_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/catalogue/init_api_service.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<std::vector<FlatKnowledgePoint>> KnowledgePointsService::flatList(QString subjectId) {
  try {
    auto request = init_->knowledgePointListFlat(subjectId);
    const ApiResponse reply = co_await request;
    co_return readFlatChapters(requireSucceeded(reply.data, QStringLiteral("加载考点数据失败")));
  } catch (...) {
    // Logged and then thrown on unchanged, so the caller still has to handle the failure.
    LogUtils::log(QStringLiteral("加载知识点平面列表失败: ") + errorText(std::current_exception()));
    throw;
  }
}

// Taken by value, `subjectId` lives in the coroutine's frame across the wait, whatever the caller
// does with its own text.
QCoro::Task<std::vector<KnowledgePointTreeNode>> KnowledgePointsService::tree(QString subjectId) {
  auto request = init_->knowledgePointListTree(subjectId);
  const ApiResponse reply = co_await request;
  co_return normalizeKnowledgePointTree(
      readKnowledgePointTree(requireSucceeded(reply.data, QStringLiteral("加载考点数据失败"))));
}

const state::Provider<std::shared_ptr<KnowledgePointsService>> knowledgePointsServiceProvider(
    [](state::Ref& ref) { return std::make_shared<KnowledgePointsService>(ref.watch(initApiServiceProvider)); },
    QStringLiteral("knowledgePointsServiceProvider"));

}  // namespace pellbrook
