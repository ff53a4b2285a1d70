#include "ui/pages/chapter_list/chapter_list_providers.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "ui/providers/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QCoro::Task<std::vector<FlatChapter>> loadFlat(std::shared_ptr<InitApiService> init, QString subjectId) {
  try {
    auto request = init->chapterListFlat(subjectId);
    const ApiResponse reply = co_await request;
    // A refused request is shown as a failure with retry, never as "no chapters".
    if (!succeeded(reply.data)) throw ServiceError(serverMessage(reply.data, QStringLiteral("章节数据暂时无法加载，请稍后重试")));
    co_return readFlatChapters(replyData(reply.data));
  } catch (...) {
    LogUtils::log(QStringLiteral("加载章节平面列表失败: ") + errorText(std::current_exception()));
    throw;
  }
}

QCoro::Task<std::vector<ChapterNode>> loadTree(std::shared_ptr<InitApiService> init, QString subjectId) {
  auto request = init->chapterListTree(subjectId);
  const ApiResponse reply = co_await request;
  if (!succeeded(reply.data)) throw ServiceError(serverMessage(reply.data, QStringLiteral("Failed to load chapter tree")));
  const Json data = replyData(reply.data);
  if (!data.is_array()) throw AppError(QStringLiteral("the chapter tree is not a list"));
  std::vector<ChapterNode> chapters;
  for (const Json& element : data) chapters.push_back(ChapterNode::fromJson(element));
  normalizeChapterTree(chapters);
  co_return chapters;
}

}  // namespace

const state::FutureProviderFamily<std::vector<FlatChapter>, QString> chapterListFlatProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      return loadFlat(ref.read(initApiServiceProvider), subjectId);
    },
    QStringLiteral("chapterListFlatProvider"));

const state::FutureProviderFamily<std::vector<ChapterNode>, QString> chapterTreeProvider(
    [](state::Ref& ref, const QString& subjectId) {
      belongsToSignedInUser(ref);
      return loadTree(ref.read(initApiServiceProvider), subjectId);
    },
    QStringLiteral("chapterTreeProvider"));

}  // namespace pellbrook
