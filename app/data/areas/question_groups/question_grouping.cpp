#include "data/areas/question_groups/question_grouping.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "data/providers/data_service_providers.h"
#include "data/providers/provider_await.h"

namespace pellbrook {
namespace {

std::optional<QString> columnOf(const Question& q, QuestionGrouping grouping) {
  switch (grouping) {
    case QuestionGrouping::testPaper:
      return q.testpaperid();
    case QuestionGrouping::knowledgePoint:
      return q.knowledgepointid();
    case QuestionGrouping::chapter:
      break;
  }
  return q.chapterid();
}

// Names the groups from one catalogue service, opened once for all of them.
template <class Service>
QCoro::Task<> nameFrom(std::shared_ptr<state::Ref> ref, state::FutureProvider<std::shared_ptr<Service>> catalogue,
                       QuestionGrouping grouping, std::vector<QuestionGroup>& groups) {
  if (groups.empty()) co_return;
  auto opening = watchFuture(ref, catalogue);
  auto service = co_await opening;
  for (QuestionGroup& group : groups) {
    auto reading = service->getById(group.id);
    const auto row = co_await reading;
    group.name = row && !row->name.isEmpty() ? row->name : unknownGroupName(grouping);
  }
}

QCoro::Task<std::vector<QuestionGroup>> groupAndNameQuestions(std::shared_ptr<state::Ref> ref,
                                                              std::vector<Question> questions, QString subjectId,
                                                              QuestionGrouping grouping) {
  std::erase_if(questions, [&](const Question& q) { return q.subjectid() != subjectId; });
  std::vector<QuestionGroup> groups = groupQuestions(questions, grouping);
  if (grouping == QuestionGrouping::testPaper) {
    auto naming = nameFrom(ref, testPaperServiceProvider, grouping, groups);
    co_await naming;
  } else if (grouping == QuestionGrouping::knowledgePoint) {
    auto naming = nameFrom(ref, knowledgePointServiceProvider, grouping, groups);
    co_await naming;
  } else {
    auto naming = nameFrom(ref, chapterServiceProvider, grouping, groups);
    co_await naming;
  }
  co_return groups;
}

}  // namespace

QStringList questionGroupingLabels() {
  return {QStringLiteral("按试卷"), QStringLiteral("按知识点"), QStringLiteral("按章节")};
}

std::vector<QuestionGroup> groupQuestions(const std::vector<Question>& questions, QuestionGrouping grouping) {
  std::vector<QuestionGroup> groups;
  QHash<QString, size_t> indexOf;
  QSet<QString> seen;
  for (const Question& q : questions) {
    const auto& column = columnOf(q, grouping);
    if (!column) continue;  // no paper, knowledge point or chapter: not shown under this grouping
    if (seen.contains(q.id())) continue;
    seen.insert(q.id());
    auto found = indexOf.constFind(*column);
    if (found == indexOf.constEnd()) {
      found = indexOf.insert(*column, groups.size());
      groups.push_back(QuestionGroup{*column, {}, 0, {}});
    }
    QuestionGroup& group = groups[*found];
    group.questionIds << q.id();
    group.count = static_cast<int>(group.questionIds.size());
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const QuestionGroup& a, const QuestionGroup& b) { return a.count > b.count; });
  return groups;
}

QString unknownGroupName(QuestionGrouping grouping) {
  switch (grouping) {
    case QuestionGrouping::testPaper:
      return QStringLiteral("未知试卷");
    case QuestionGrouping::knowledgePoint:
      return QStringLiteral("未知知识点");
    case QuestionGrouping::chapter:
      break;
  }
  return QStringLiteral("未知章节");
}

QCoro::Task<std::vector<QuestionGroup>> loadQuestionGroups(std::shared_ptr<state::Ref> ref, QStringList ids,
                                                           QString subjectId, QuestionGrouping grouping,
                                                           QuestionOrder order) {
  if (ids.isEmpty()) co_return std::vector<QuestionGroup>{};
  auto opening = watchFuture(ref, questionServiceProvider);
  auto questions = co_await opening;
  auto reading = order == QuestionOrder::asListed ? questions->getByIdsInOrder(ids) : questions->getByIds(ids);
  std::vector<Question> rows = co_await reading;
  auto naming = groupAndNameQuestions(ref, std::move(rows), subjectId, grouping);
  std::vector<QuestionGroup> groups = co_await naming;
  co_return groups;
}

}  // namespace pellbrook
