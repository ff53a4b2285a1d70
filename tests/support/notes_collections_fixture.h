#pragma once

// The draft-paper and my-comments collections over the question-collections
// bank: a question of another subject (x1, subject s2), drawings stored
// straight into the user database at given times, comments of the signed-in
// poster on the test server.

#include <QDateTime>

#include <vector>

#include "core/state/container.h"
#include "data/areas/question_groups/question_grouping.h"
#include "data/sqlite/sqlite_database.h"
#include "support/question_collections_fixture.h"
#include "support/wait.h"
#include "ui/widgets/drawing_board/draft_json.h"

namespace pellbrook::test {

class NotesCollectionsFixture : public QuestionCollectionsFixture {
 protected:
  void SetUp() override {
    QuestionCollectionsFixture::SetUp();
    test::waitFor(questionDb->run([](SqliteConnection& c) {
      c.executeScript(QStringLiteral(R"SQL(
        INSERT INTO Question (id, title, content, type, rightanswer, knowledgepointid, chapterid, testpaperid, subjectid, orderNum)
          VALUES ('x1', '别科题', '[]', 0, 'A', 'kx', 'cx', 'px', 's2', 1);
      )SQL"));
    }));
  }

  void TearDown() override {
    watching.clear();
    QuestionCollectionsFixture::TearDown();
  }

  // A drawing of `questionId` last changed `minutesAgo` before 2026-01-01 08:00.
  void storeDrawing(const QString& id, const QString& questionId, int minutesAgo, const QString& content = twoStrokes()) {
    const qint64 at = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(-60 * minutesAgo).toMSecsSinceEpoch();
    test::waitFor(userDb->run([=](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO note (id, questionid, content, createTime, updateTime) VALUES (?, ?, ?, ?, ?)"),
                {id, questionId, content, at, at});
    }));
  }

  // Read as a page would: while listened to (unwatched, a value is dropped).
  template <class P>
  auto readListened(const P& provider) {
    watching.push_back(shared->listen(provider, [](const auto&) {}));
    return test::waitFor(state::awaitFuture(*shared, provider));
  }

  static QStringList groupNames(const std::vector<QuestionGroup>& groups) {
    QStringList t;
    for (const auto& g : groups) t << QStringLiteral("%1:%2").arg(g.name).arg(g.count);
    return t;
  }

  // Two strokes, as the drawing board stores them.
  static QString twoStrokes() {
    SimpleLineShape first;
    first.points = {QPointF(1, 2), QPointF(30, 40)};
    SimpleLineShape second;
    second.points = {QPointF(5, 6), QPointF(50, 60)};
    return encodeDraft({DraftShape{first}, DraftShape{second}});
  }

  std::vector<state::Subscription> watching;
};

}  // namespace pellbrook::test
