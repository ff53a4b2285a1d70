// The attempt page of one chapter as the router opens it (RoutedPage hands the
// page its name and its arguments one after the other), against a test server.
#include <QQuickItem>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "app_bootstrap/app_bootstrap.h"
#include "data/areas/attempts/answer_outbox.h"
#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"

namespace pellbrook {
namespace {

// Opens the page through the router and reads its state from the page model found under the shown
// page, so route parsing, page and requests are tested together.
class AttemptListPageTest : public test::RoutedPagesFixture {
 protected:
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    // Registered before the pages are shown, so that the page's first request finds it. The empty
    // array is what leads to the status "empty".
    server->on("GET", "/v1/exams/exam/history-filtered",
               [](const test::RecordedRequest&) { return test::ScriptedReply::ok(Json::array()); });
    showPages();
  }

  AttemptListPageModel* openChapterPage() {
    // The name is 第一章 percent-encoded; the request is expected to carry it decoded.
    bootstrap->router()->go(QStringLiteral("/question_bank/subject/s1/chapter/c1?name=%E7%AC%AC%E4%B8%80%E7%AB%A0"));
    AttemptListPageModel* vm = nullptr;
    // The page is looked up again on each poll, since it may not exist yet. If it never appears
    // the result is null, which callers assert on before using it.
    EXPECT_TRUE(test::waitUntil([&] {
      QQuickItem* page = test::findQuickItem(view.get(), QStringLiteral("attemptListPage"));
      vm = page ? page->findChild<AttemptListPageModel*>() : nullptr;
      return vm && vm->status() != QLatin1String("loading");
    }));
    return vm;
  }
};

TEST_F(AttemptListPageTest, TheFirstPageOfARunAsksOnlyForItsOwnAttempts) {
  AttemptListPageModel* vm = openChapterPage();
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->status(), QStringLiteral("empty"));
  const auto asked = server->requests(QStringLiteral("/v1/exams/exam/history-filtered"));
  ASSERT_EQ(asked.size(), 1) << "no request before the page knows its chapter";
  EXPECT_EQ(asked[0].query.queryItemValue(QStringLiteral("subjectId")), QStringLiteral("s1"));
  EXPECT_EQ(asked[0].query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("第一章"));
}

// Answers the server refused are shown on the attempt page too, and go out
// again on 重试.
TEST_F(AttemptListPageTest, RefusedAnswersShowALineWithRetry) {
  auto box = test::waitFor(state::awaitFuture(*bootstrap->sharedContainer(), answerOutboxProvider));
  box->setRetryInterval(0);
  practice->exams.insert(QStringLiteral("e1"), Json::object());
  practice->refuseAnswers = true;
  const Json answer{{"id", "a1"}, {"questionId", "q1"}, {"examId", "e1"}};
  test::waitFor(box->send(AnswerOutbox::Kind::Answer, QStringLiteral("e1"), QStringLiteral("a1"), answer));
  // The send above was the first refusal, so the loop starts at 1 and flushes kMaxRefusals - 1
  // times. After that the answer is set aside and no longer just waiting.
  for (int i = 1; i < AnswerOutbox::kMaxRefusals; ++i) test::waitFor(box->flush());

  AttemptListPageModel* vm = openChapterPage();
  ASSERT_TRUE(vm);
  // The notice counts answers, here the single a1.
  EXPECT_TRUE(test::waitUntil([&] { return vm->setAsideText() == QStringLiteral("1 条作答未能保存到服务器"); }));
  QQuickItem* notice = test::findQuickItem(view.get(), QStringLiteral("setAsideNotice"));
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());

  // From here the server accepts answers, so the retry must deliver a1 exactly once and then clear
  // the notice.
  practice->refuseAnswers = false;
  test::waitFor(vm->retryUploadsTask());
  EXPECT_EQ(practice->answerIds, QStringList{QStringLiteral("a1")});
  EXPECT_TRUE(test::waitUntil([&] { return vm->setAsideText().isEmpty(); }));
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace
}  // namespace pellbrook
