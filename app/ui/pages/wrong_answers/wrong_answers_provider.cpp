#include "ui/pages/wrong_answers/wrong_answers_provider.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"
#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/subject_providers.h"
#include "ui/providers/user_data_owner_provider.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

const std::optional<QString>& columnOf(const Question& q, WrongAnswerFilter filter) {
  switch (filter) {
    case WrongAnswerFilter::testPaper:
      return q.testpaperid;
    case WrongAnswerFilter::knowledgePoint:
      return q.knowledgepointid;
    case WrongAnswerFilter::chapter:
      break;
  }
  return q.chapterid;
}

// Titles the groups from one catalogue service, opened once for all of them.
template <class Service>
QCoro::Task<> nameGroupsFrom(std::shared_ptr<state::Ref> ref, state::FutureProvider<std::shared_ptr<Service>> catalogue,
                             WrongAnswerFilter filter, std::vector<WrongAnswerGroup>& groups) {
  if (groups.empty()) co_return;
  auto opening = watchFuture(ref, catalogue);
  auto service = co_await opening;
  for (WrongAnswerGroup& group : groups) {
    auto reading = service->getById(group.key);
    const auto row = co_await reading;
    group.title = row && !row->name.isEmpty() ? row->name : unknownGroupTitle(filter);
  }
}

QCoro::Task<> nameGroups(std::shared_ptr<state::Ref> ref, WrongAnswerFilter filter,
                         std::vector<WrongAnswerGroup>& groups) {
  switch (filter) {
    case WrongAnswerFilter::testPaper:
      return nameGroupsFrom(std::move(ref), testPaperServiceProvider, filter, groups);
    case WrongAnswerFilter::knowledgePoint:
      return nameGroupsFrom(std::move(ref), knowledgePointServiceProvider, filter, groups);
    case WrongAnswerFilter::chapter:
      break;
  }
  return nameGroupsFrom(std::move(ref), chapterServiceProvider, filter, groups);
}

QCoro::Task<WrongAnswersState> loadWrongAnswers(std::shared_ptr<state::Ref> ref, QString subjectId,
                                                WrongAnswerFilter filter) {
  if (subjectId.isEmpty()) co_return WrongAnswersState{};
  QStringList ids;
  try {
    auto fetching = fetchAllWrongQuestionIds(ref->watch(answerApiServiceProvider), subjectId);
    ids = co_await fetching;
  } catch (...) {
    LogUtils::log(QStringLiteral("获取错题列表失败: ") + errorText(std::current_exception()));
    throw;
  }
  if (ids.isEmpty()) co_return WrongAnswersState{};
  auto opening = watchFuture(ref, questionServiceProvider);
  auto questions = co_await opening;
  auto reading = questions->getByIdsInOrder(ids);
  const std::vector<Question> rows = co_await reading;
  std::vector<WrongAnswerGroup> groups = groupWrongQuestions(rows, filter);
  auto naming = nameGroups(ref, filter, groups);
  co_await naming;
  co_return groups;
}

}  // namespace

QStringList readWrongQuestionIds(const Json& reply) {
  if (!succeeded(reply)) throw ServiceError(serverMessage(reply, QStringLiteral("错题列表暂时无法加载，请稍后重试")));
  const Json data = replyData(reply);
  const Json* list = data.is_object() ? presentField(data, "wrongQuestions") : nullptr;
  QStringList ids;
  if (!list || !list->is_array()) return ids;
  for (const Json& element : *list) {
    const Json* id = element.is_object() ? presentField(element, "questionId") : nullptr;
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
      if (seen.contains(id)) continue;
      seen.insert(id);
      ids << id;
      ++added;
    }
    const Json data = replyData(reply.data);
    const Json* totalField = data.is_object() ? presentField(data, "total") : nullptr;
    const std::optional<qint64> total = totalField ? lenientInteger(*totalField) : std::nullopt;
    if (pageIds.size() < AnswerApiService::kWrongQuestionsPageSize || added == 0 || (total && ids.size() >= *total)) {
      break;
    }
  }
  co_return ids;
}

std::vector<WrongAnswerGroup> groupWrongQuestions(const std::vector<Question>& questions, WrongAnswerFilter filter) {
  std::vector<WrongAnswerGroup> groups;
  QHash<QString, size_t> indexOf;
  for (const Question& q : questions) {
    const auto& column = columnOf(q, filter);
    if (!column) continue;  // no paper, knowledge point or chapter: not shown under this grouping
    auto found = indexOf.constFind(*column);
    if (found == indexOf.constEnd()) {
      found = indexOf.insert(*column, groups.size());
      groups.push_back(WrongAnswerGroup{*column, {}, 0, {}});
    }
    WrongAnswerGroup& group = groups[*found];
    group.questionIds << q.id;
    group.count = static_cast<int>(group.questionIds.size());
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const WrongAnswerGroup& a, const WrongAnswerGroup& b) { return a.count > b.count; });
  return groups;
}

QString unknownGroupTitle(WrongAnswerFilter filter) {
  switch (filter) {
    case WrongAnswerFilter::testPaper:
      return QStringLiteral("未知试卷");
    case WrongAnswerFilter::knowledgePoint:
      return QStringLiteral("未知知识点");
    case WrongAnswerFilter::chapter:
      break;
  }
  return QStringLiteral("未知章节");
}

const state::FutureProviderFamily<WrongAnswersState, WrongAnswerFilter> wrongAnswersProvider(
    [](state::Ref& ref, const WrongAnswerFilter& filter) {
      belongsToSignedInUser(ref);
      const auto& subject = ref.watch(currentSubjectProvider)->subject();
      return loadWrongAnswers(ref.shared(), subject ? subject->id : QString(), filter);
    },
    QStringLiteral("wrongAnswersProvider"), /*autoDispose=*/true);

void invalidateWrongAnswers(state::Container& container) {
  for (WrongAnswerFilter filter : kWrongAnswerFilters) container.invalidate(wrongAnswersProvider(filter));
}

}  // namespace pellbrook
