/*
 * Joins the questions service and the attempts service into the calls AI practice needs. New
 * question ids come from a checked reply, past attempts from the attempts service under the kind
 * "ai". An attempt's summary is read from its detail, with its score text as the fallback.
 */
#include "data/areas/ai_practice/ai_practice_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"
#include "data/areas/question_update/questions_api_service.h"
#include "utils/friendly_error.h"
#include "utils/log_utils.h"

namespace pellbrook {

QCoro::Task<QStringList> AiPracticeService::questionIds(AiPracticeRequest r) {
  auto asking = questions_->getAiPracticeQuestionIds(r.keyWord, r.questionQuantity, r.questionState, r.questionType,
                                                     r.subjectId);
  const ApiResponse reply = co_await asking;
  // The success check runs first, so ids are read from an accepted reply and a refusal carries
  // this fallback text.
  co_return readAiQuestionIds(requireSucceededFlat(reply.data, QStringLiteral("加载题目失败")));
}

QCoro::Task<std::vector<PracticeAttempt>> AiPracticeService::attempts(QString subjectId) {
  auto listing = attempts_->attemptsOfKind(subjectId, QStringLiteral("ai"), QStringLiteral("AI练习记录"));
  co_return co_await listing;
}

QCoro::Task<AiPracticeHistorySummary> AiPracticeService::summaryOf(PracticeAttempt attempt) {
  try {
    auto fetching = attempts_->attemptDetail(attempt.id, QString());
    const Json detail = co_await fetching;
    // The score goes along because it supplies the total when the detail has none.
    co_return summaryFromDetail(detail, attempt.progress);
  } catch (const ServiceError&) {
    // Refused: the score alone tells what it can.
  } catch (...) {
    LogUtils::log(QStringLiteral("获取AI练习统计失败(%1): %2")
                      .arg(attempt.id, friendlyErrorMessage(std::current_exception())));
  }
  // Reached after either catch; this summary has judged = false, so its right count of 0 is not
  // taken as a verdict.
  co_return summaryFromScore(attempt.progress);
}

const state::Provider<std::shared_ptr<AiPracticeService>> aiPracticeServiceProvider(
    [](state::Ref& ref) {
      return std::make_shared<AiPracticeService>(ref.watch(questionsApiServiceProvider),
                                                 ref.watch(attemptsServiceProvider));
    },
    QStringLiteral("aiPracticeServiceProvider"));

}  // namespace pellbrook
