#pragma once

// The question collections (wrong-answer book, favourites) against a test API
// server: the practice session's bank of five questions of subject s1, plus a
// sixth without a chapter, the catalogues naming them (knowledge point k2 has
// no row) and a few rows of another subject; s1 is the current subject.

#include <QStringList>

#include <memory>

#include "core/json/json.h"
#include "data/storage/subject_providers.h"
#include "support/practice_session_fixture.h"
#include "support/test_api_server.h"
#include "ui/navigation/app_router.h"

namespace pellbrook::test {

class QuestionCollectionsFixture : public PracticeSessionFixture {
 protected:
  void SetUp() override {
    PracticeSessionFixture::SetUp();
    test::waitFor(questionDb->run([](SqliteConnection& c) {
      c.executeScript(QStringLiteral(R"SQL(
        INSERT INTO Question (id, title, content, type, rightanswer, knowledgepointid, chapterid, testpaperid, subjectid, orderNum)
          VALUES ('q6', '<p>六</p>', '[{"key":"A","content":"甲"}]', 1, 'A', 'k1', NULL, 'p1', 's1', 6);
        INSERT INTO Chapter (id, name, subjectid, orderNum) VALUES
          ('c1', '第一章 计算机组成', 's1', 1), ('c2', '第二章 数据结构', 's1', 2), ('cx', '别科章节', 's2', 0);
        INSERT INTO KnowledgePoint (id, name, subjectid, orderNum) VALUES ('k1', '进制转换', 's1', 1), ('kx', '别科考点', 's2', 0);
        INSERT INTO TestPaper (id, name, subjectid, orderNum) VALUES
          ('p1', '2023年上半年 上午卷', 's1', 1), ('p2', '2024年上半年 上午卷', 's1', 2), ('px', '别科试卷', 's2', 9);
      )SQL"));
    }));
    subject = std::make_shared<CurrentSubjectNotifier>(Subject{QStringLiteral("s1"), QStringLiteral("中级 软件设计师"), 1});
    shared = makeContainer({currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; }),
                            fixedUserDataOwner()});
  }

  void TearDown() override {
    shared.reset();
    PracticeSessionFixture::TearDown();
  }

  // The server's wrong-answer book: `ids` a page at a time, as the query asks
  // (or, `ignorePaging`, the first page whatever is asked).
  void serveWrongAnswerBook(QStringList ids, bool ignorePaging = false) {
    server->on("GET", "/v1/answers/answer/wrong-questions", [ids, ignorePaging](const RecordedRequest& r) {
      const int index = ignorePaging ? 0 : r.query.queryItemValue("pageIndex").toInt();
      const int size = r.query.queryItemValue("pageSize").toInt();
      Json page = Json::array();
      for (int i = index * size; i < ids.size() && i < (index + 1) * size; ++i) {
        page.push_back(Json{{"questionId", ids[i].toStdString()}});
      }
      return ScriptedReply::ok(Json{{"wrongQuestions", page}});
    });
  }

  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<state::Container> shared;
  AppRouter router{buildRouteTable()};
};

}  // namespace pellbrook::test
