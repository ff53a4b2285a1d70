/*
 * Supplies the wrong-answer groups of the current subject, with one provider entry per grouping.
 * The ids are collected page by page from the answer service, the question service turns them into
 * questions in that order, and groupAndNameQuestions() builds the final state. No subject or no
 * ids gives an empty state, while failures are thrown on to whoever watches the provider.
 */
#include "ui/pages/wrong_answers/wrong_answers_provider.h"

#include <QSet>

#include <algorithm>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/subject_providers.h"
#include "data/session/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

QCoro::Task<WrongAnswersState> loadWrongAnswers(std::shared_ptr<state::Ref> ref, QString subjectId,
                                                QuestionGrouping grouping) {
  if (subjectId.isEmpty()) co_return WrongAnswersState{};
  QStringList ids;
  try {
    auto fetching = fetchAllWrongQuestionIds(ref->watch(answerApiServiceProvider), subjectId);
    ids = co_await fetching;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取错题列表失败: ") + errorText(std::current_exception()));
    // Rethrown after logging, so that a failed request is not mistaken for a subject without wrong
    // answers.
    throw;
  }
  if (ids.isEmpty()) co_return WrongAnswersState{};
  auto opening = watchFuture(ref, questionServiceProvider);
  auto questions = co_await opening;
  auto reading = questions->getByIdsInOrder(ids);
  std::vector<Question> rows = co_await reading;
  auto naming = groupAndNameQuestions(ref, std::move(rows), subjectId, grouping);
  co_return co_await naming;
}

}  // namespace

QStringList readWrongQuestionIds(const Json& reply) {
  // A refused reply throws, whereas a successful one without a "wrongQuestions" array counts as an
  // empty page.
  if (!succeeded(reply)) throw ServiceError(serverMessage(reply, QStringLiteral("错题列表暂时无法加载，请稍后重试")));
  const Json data = replyData(reply);
  const Json* list = data.is_object() ? presentField(data, "wrongQuestions") : nullptr;
  QStringList ids;
  if (!list || !list->is_array()) return ids;
  for (const Json& element : *list) {
    const Json* id = element.is_object() ? presentField(element, "questionId") : nullptr;
    // Entries that are not objects or carry no id are passed over without failing the whole page.
    if (id) ids << textForm(*id);
  }
  return ids;
}

QCoro::Task<QStringList> fetchAllWrongQuestionIds(std::shared_ptr<AnswerApiService> api, QString subjectId) {
  QStringList ids;
  QSet<QString> seen;
  for (int page = 0;; ++page) {
    auto request = api->wrongQuestions(subjectId, page);
    const ApiResponse reply = co_await request;
    const QStringList pageIds = readWrongQuestionIds(reply.data);
    int added = 0;
    for (const QString& id : pageIds) {
      // An id can turn up on two pages if the list shifts between requests; it keeps its first
      // position.
      if (seen.contains(id)) continue;
      seen.insert(id);
      ids << id;
      ++added;
    }
    const Json data = replyData(reply.data);
    const Json* totalField = data.is_object() ? presentField(data, "total") : nullptr;
    const std::optional<qint64> total = totalField ? lenientInteger(*totalField) : std::nullopt;
    // Three things end the loop: a page shorter than the page size, a page with no new ids, or the
    // reported total being reached. The second prevents endless requests if the server keeps
    // repeating a page. With a total of 120, the loop stops at the 120th distinct id without
    // asking for another page; without a readable total, the first two decide.
    if (pageIds.size() < AnswerApiService::kWrongQuestionsPageSize || added == 0 || (total && ids.size() >= *total)) {
      break;
    }
  }
  co_return ids;
}

const state::FutureProviderFamily<WrongAnswersState, QuestionGrouping> wrongAnswersProvider(
    [](state::Ref& ref, const QuestionGrouping& grouping) {
      belongsToSignedInUser(ref);
      // Watched rather than read, so a change of subject makes the provider load again.
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadWrongAnswers(ref.shared(), subject ? subject->id : QString(), grouping);
    },
    QStringLiteral("wrongAnswersProvider"), /*autoDispose=*/true);

void invalidateWrongAnswers(state::Container& container) {
  // Each grouping has its own entry in the family, so dropping just one would leave the others
  // showing old groups.
  for (QuestionGrouping grouping : kQuestionGroupings) container.invalidate(wrongAnswersProvider(grouping));
}

}  // namespace pellbrook
