/*
 * Turns a list of question ids into named, counted groups by paper, knowledge point or chapter.
 * loadQuestionGroups fetches the questions, groupAndNameQuestions drops those of other subjects,
 * groupQuestions builds and sorts the groups, and nameGroups fills in the names from the matching
 * catalogue table. Grouping works purely in memory, and naming comes last because it needs the
 * finished list of group ids.
 */
#include "data/areas/question_groups/question_grouping.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include "data/models/row_reader.h"
#include "data/storage/data_service_providers.h"
#include "data/storage/provider_await.h"
#include "data/sqlite/sqlite_database.h"

namespace pellbrook {
namespace {

std::optional<QString> columnOf(const Question& q, QuestionGrouping grouping) {
  // Chapter leaves the switch and shares the final return, which also serves as the fallback. A
  // new enumerator therefore counts as a chapter here, in catalogueTable and in unknownGroupName
  // until it gets its own case.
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

// The catalogue table a grouping names its groups from (fixed names, never outside input).
QLatin1StringView catalogueTable(QuestionGrouping grouping) {
  switch (grouping) {
    case QuestionGrouping::testPaper:
      return QLatin1StringView("TestPaper");
    case QuestionGrouping::knowledgePoint:
      return QLatin1StringView("KnowledgePoint");
    case QuestionGrouping::chapter:
      break;
  }
  return QLatin1StringView("Chapter");
}

// Names every group in one trip to the database thread, however many there are.
QCoro::Task<> nameGroups(std::shared_ptr<SqliteDatabase> db, QuestionGrouping grouping,
                         std::vector<QuestionGroup>& groups) {
  if (groups.empty()) co_return;
  QStringList ids;
  for (const QuestionGroup& group : groups) ids << group.id;
  // SQL cannot bind a table name as a parameter, so it is inserted as text, while the id is bound.
  const QString sql = QStringLiteral("SELECT name FROM %1 WHERE id = ?").arg(catalogueTable(grouping));
  // The lambda takes copies of the statement and ids and leaves groups alone; the names are
  // applied after the await.
  auto reading = db->run([sql, ids](SqliteConnection& c) {
    // One entry is added per id, an empty one when the row is missing, so that names[i] still
    // belongs to groups[i] below.
    QStringList names;
    for (const QString& id : ids) {
      auto stmt = c.prepare(sql);  // cached: the same statement, reset
      stmt.bind(1, id);
      // Typed as the catalogue services read it.
      names << (stmt.step() ? row_reader::text(stmt.row(), u"name") : QString());
    }
    return names;
  });
  const QStringList names = co_await reading;
  for (size_t i = 0; i < groups.size(); ++i) {
    const QString& name = names[qsizetype(i)];
    // A catalogue row whose name is empty gets the same fallback as a missing row.
    groups[i].name = name.isEmpty() ? unknownGroupName(grouping) : name;
  }
}

QCoro::Task<std::vector<QuestionGroup>> groupAndNameQuestions(std::shared_ptr<SqliteDatabase> db,
                                                              std::vector<Question> questions, QString subjectId,
                                                              QuestionGrouping grouping) {
  // Has to happen before grouping, or questions of other subjects would enter the counts and the
  // sort.
  std::erase_if(questions, [&](const Question& q) { return q.subjectid() != subjectId; });
  std::vector<QuestionGroup> groups = groupQuestions(questions, grouping);
  // nameGroups holds a reference to the local groups, so it must be awaited before they are
  // returned.
  auto naming = nameGroups(std::move(db), grouping, groups);
  co_await naming;
  co_return groups;
}

}  // namespace

// Same order as kQuestionGroupings, so one index fits both.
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
    // Duplicates are judged by question id across all groups, so the first usable row decides the
    // group. Rows without the column are skipped earlier and do not mark their id as seen.
    if (seen.contains(q.id())) continue;
    seen.insert(q.id());
    auto found = indexOf.constFind(*column);
    if (found == indexOf.constEnd()) {
      // The map stores positions, not pointers, because push_back may move the groups. The size is
      // taken before the push and is thus the new group's index.
      found = indexOf.insert(*column, groups.size());
      groups.push_back(QuestionGroup{*column, {}, 0, {}});
    }
    QuestionGroup& group = groups[*found];
    group.questionIds << q.id();
    group.count = static_cast<int>(group.questionIds.size());
  }
  // With q1 in A and q2 and q3 in B, the groups are met as A, B and sorted to B (2), A (1).
  // Stability keeps ties in the order met. The positions in indexOf no longer hold after this.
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
  // The row order chosen here carries through to the ids within a group and to groups of equal
  // size.
  auto reading = order == QuestionOrder::asListed ? questions->getByIdsInOrder(ids, QuestionFields::Grouping)
                                                  : questions->getByIds(ids, QuestionFields::Grouping);
  std::vector<Question> rows = co_await reading;
  auto naming = groupAndNameQuestions(questions->database(), std::move(rows), subjectId, grouping);
  std::vector<QuestionGroup> groups = co_await naming;
  co_return groups;
}

}  // namespace pellbrook
