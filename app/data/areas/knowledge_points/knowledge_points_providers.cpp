#include "ui/pages/knowledge_point_practice/knowledge_point_practice_providers.h"

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "ui/providers/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QCoro::Task<std::vector<FlatKnowledgePoint>> loadFlat(std::shared_ptr<InitApiService> init, QString subjectId) {
  try {
    auto request = init->knowledgePointListFlat(subjectId);
    const ApiResponse reply = co_await request;
    // A refused request is a failure with retry, never "no knowledge points".
    if (!succeeded(reply.data)) throw ServiceError(serverMessage(reply.data, QStringLiteral("加载考点数据失败")));
    co_return readFlatChapters(replyData(reply.data));
  } catch (...) {
    LogUtils::log(QStringLiteral("加载知识点平面列表失败: ") + errorText(std::current_exception()));
    throw;
  }
}

QCoro::Task<std::vector<KnowledgePointTreeNode>> loadTree(std::shared_ptr<InitApiService> init, QString subjectId) {
  auto request = init->knowledgePointListTree(subjectId);
  const ApiResponse reply = co_await request;
  if (!succeeded(reply.data)) throw ServiceError(serverMessage(reply.data, QStringLiteral("加载考点数据失败")));
  co_return normalizeKnowledgePointTree(readKnowledgePointTree(replyData(reply.data)));
}

}  // namespace

const state::FutureProviderFamily<std::vector<FlatKnowledgePoint>, QString> knowledgePointListProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      return loadFlat(ref.read(initApiServiceProvider), subjectId);
    },
    QStringLiteral("knowledgePointListProvider"));

const state::FutureProviderFamily<std::vector<KnowledgePointTreeNode>, QString> knowledgePointTreeProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      return loadTree(ref.read(initApiServiceProvider), subjectId);
    },
    QStringLiteral("knowledgePointTreeProvider"));

QString knowledgePointLoadMessage(const std::exception_ptr& error) {
  bool network = errorText(error).contains(QLatin1String("Failed host lookup"), Qt::CaseInsensitive);
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SocketError&) {
    network = true;
  } catch (const ApiError& e) {
    network = network || e.kind() == ApiError::Kind::ConnectionError;
  } catch (...) {
  }
  return network ? QStringLiteral("网络连接失败，请检查网络设置") : QStringLiteral("数据加载出错，请稍后重试");
}

}  // namespace pellbrook
