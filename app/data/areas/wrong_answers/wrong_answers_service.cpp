/*
 * Reads a subject's wrong-question ids from the server, page by page, into one list without
 * repeats. readWrongQuestionIds() checks and reads a single reply, and wrongQuestionIds() asks for
 * pages from 0 upwards until one of its stop conditions holds.
 */
#include "data/areas/wrong_answers/wrong_answers_service.h"

#include <QSet>

#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/areas/attempts/answer_api_service.h"

namespace pellbrook {

QStringList readWrongQuestionIds(const Json& reply) {
  const Json data = requireSucceeded(reply, QStringLiteral("错题列表暂时无法加载，请稍后重试"));
  const Json* list = data.is_object() ? presentField(data, "wrongQuestions") : nullptr;
  QStringList ids;
  // A successful reply without the list counts as an empty page, which also ends the paging.
  if (!list || !list->is_array()) return ids;
  for (const Json& element : *list) {
    const Json* id = element.is_object() ? presentField(element, "questionId") : nullptr;
    if (id) ids << textForm(*id);
  }
  return ids;
}

QCoro::Task<QStringList> WrongAnswersService::wrongQuestionIds(QString subjectId) {
  // `ids` keeps the server's order; `seen` makes the test for repeats quick.
  QStringList ids;
  QSet<QString> seen;
  for (int page = 0;; ++page) {
    auto request = answers_->wrongQuestions(subjectId, page);
    const ApiResponse reply = co_await request;
    const QStringList pageIds = readWrongQuestionIds(reply.data);
    int added = 0;
    for (const QString& id : pageIds) {
      if (seen.contains(id)) continue;
      seen.insert(id);
      ids << id;
      ++added;
    }
    const Json data = replyData(reply.data);
    const Json* totalField = data.is_object() ? presentField(data, "total") : nullptr;
    const std::optional<qint64> total = totalField ? lenientInteger(*totalField) : std::nullopt;
    // The page's length is taken before repeats are dropped, so a full page with some repeats does
    // not count as short. The test on `added` ends the loop if the server keeps sending the same
    // full page. With a total of 40, the 40th distinct id stops it without a further request; a
    // missing total leaves the other two tests.
    if (pageIds.size() < AnswerApiService::kWrongQuestionsPageSize || added == 0 || (total && ids.size() >= *total)) {
      break;
    }
  }
  co_return ids;
}

const state::Provider<std::shared_ptr<WrongAnswersService>> wrongAnswersServiceProvider(
    [](state::Ref& ref) { return std::make_shared<WrongAnswersService>(ref.watch(answerApiServiceProvider)); },
    QStringLiteral("wrongAnswersServiceProvider"));

}  // namespace pellbrook
