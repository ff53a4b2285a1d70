/*
 * Turns one subject's flat paper list into typed entries. The envelope is checked first, then the
 * shape of the payload, and only then are elements parsed, so an error reply never reaches the
 * parser.
 */
#include "data/areas/past_papers/past_papers_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/catalogue/init_api_service.h"

namespace pellbrook {

QCoro::Task<PastPaperList> PastPapersService::listedPapers(QString subjectId) {
  auto sending = init_->testPaperListFlat(subjectId);
  const ApiResponse reply = co_await sending;
  const Json data = requireSucceededPreferringMessage(reply.data, QStringLiteral("获取试卷失败，请稍后重试"));
  // A null payload passes and ends as an empty list; an object, string or number throws.
  if (!data.is_null() && !data.is_array()) throw AppError(QStringLiteral("试卷列表格式错误"));
  PastPaperList listed;
  if (data.is_array()) {
    for (const Json& element : data) {
      TestPaperWithStats paper = TestPaperWithStats::fromJson(element);
      if (paper.count > 0) listed.push_back(std::move(paper));
    }
  }
  co_return listed;
}

const state::Provider<std::shared_ptr<PastPapersService>> pastPapersServiceProvider(
    [](state::Ref& ref) { return std::make_shared<PastPapersService>(ref.watch(initApiServiceProvider)); },
    QStringLiteral("pastPapersServiceProvider"));

}  // namespace pellbrook
