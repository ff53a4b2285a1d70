// A past paper of the seed bank sat against the clock by a signed-in user,
// against the dev server: answered (a question of several keys too), handed
// in, and its result read back from what the server saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/chapter_road_fixture.h"
#include "support/wait.h"
#include "ui/pages/mock_exam/mock_exam_interface_page_model.h"
#include "ui/pages/mock_exam/mock_exam_result_page_model.h"

namespace pellbrook {
namespace timed_exam_flow_test {

class TimedExamFlowTest : public test::ChapterRoadFixture {
 protected:
  void SetUp() override {
    ChapterRoadFixture::SetUp();
    signUpAndSignIn(QStringLiteral("13600000056"), QStringLiteral("timed-exam-pass-1"));
  }

  void TearDown() override {
    exam.reset();
    result.reset();
    ChapterRoadFixture::TearDown();
  }

  std::unique_ptr<MockExamInterfacePageModel> exam;
  std::unique_ptr<MockExamResultPageModel> result;
};

TEST_F(TimedExamFlowTest, ASeedPaperIsSatHandedInAndItsResultShown) {
  router.go("/question_bank/mock_exam/exam/rs-p2023a");
  ASSERT_EQ(router.visiblePage().page, "MockExamInterfacePage");
  exam = std::make_unique<MockExamInterfacePageModel>(container, &router,
                                                      router.visiblePage().arguments.value("testPaperId").toString());
  ASSERT_TRUE(test::waitUntil([&] { return exam->status() != QLatin1String("loading"); }));
  ASSERT_EQ(exam->status(), "ready") << exam->errorText().toStdString();
  const Json counted = devServer->seedBank().rows("SELECT COUNT(*) AS n FROM Question WHERE testpaperid = 'rs-p2023a'");
  const int total = counted[0]["n"].get<int>();
  EXPECT_EQ(exam->questionCount(), total);
  EXPECT_EQ(exam->title(), QStringLiteral("第 1 / %1 题 - 02:30:00").arg(total));

  // The first question right, the second wrong, a question of several keys right.
  const auto& rows = exam->questionList().rows();
  const QString firstRight = rows[0].question.rightanswer().value_or(QString());
  exam->choose(rows[0].question.id(), firstRight);
  exam->choose(rows[1].question.id(), rows[1].question.rightanswer() == QStringLiteral("A") ? "B" : "A");
  const auto several = std::find_if(rows.begin(), rows.end(), [](const auto& r) {
    return hasSeveralRightKeys(r.question.rightanswer().value_or(QString()));
  });
  ASSERT_NE(several, rows.end());
  for (const QChar key : sortedAnswerKeys(several->question.rightanswer().value_or(QString()))) {
    exam->choose(several->question.id(), key);
  }
  for (int i = 0; i < 61; ++i) exam->tick();

  exam->confirmSubmit();
  ASSERT_TRUE(test::waitUntil([&] { return router.path().startsWith("/question_bank/mock_exam/result/"); }));
  ASSERT_EQ(router.visiblePage().page, "MockExamResultPage");
  result = std::make_unique<MockExamResultPageModel>(container, &router,
                                                     router.visiblePage().arguments.value("examId").toString());
  ASSERT_TRUE(test::waitUntil([&] { return result->status() != QLatin1String("loading"); }));
  ASSERT_EQ(result->status(), "ready") << result->errorText().toStdString();
  EXPECT_EQ(result->total(), total) << "every question of the paper, not only the three answered";
  EXPECT_EQ(result->correct(), 2);
  EXPECT_EQ(result->wrong(), total - 2);
  EXPECT_EQ(result->unansweredText(), QStringLiteral("其中 %1 题未作答").arg(total - 3));
  ASSERT_TRUE(result->result().has_value());
  EXPECT_EQ(result->result()->exam.objectName, "2023年上半年 软件设计师 上午卷");

  // The questions not answered right are reviewed from the local bank, in paper order.
  result->reviewWrong();
  ASSERT_TRUE(test::waitUntil([&] { return !result->wrongLoading(); }));
  ASSERT_EQ(result->wrongCards().size(), total - 2);
  EXPECT_EQ(result->wrongCards()[0].toMap().value("questionId"), rows[1].question.id());

  // 重新考试: the same paper, its countdown from the start.
  const QString paperPath = router.path();
  result->retake();
  ASSERT_TRUE(test::waitUntil([&] { return router.path() == "/question_bank/mock_exam/exam/rs-p2023a"; }))
      << router.path().toStdString() << " from " << paperPath.toStdString();
  EXPECT_EQ(router.visiblePage().page, "MockExamInterfacePage");
}

}  // namespace timed_exam_flow_test
}  // namespace pellbrook
