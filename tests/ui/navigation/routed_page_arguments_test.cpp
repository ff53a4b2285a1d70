// Pages the router opens with arguments, as RouterView builds them, against a
// test server: each page's model loads once, with its arguments, and never
// first with empty ones.
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

#include "support/quick_items.h"
#include "support/routed_pages_fixture.h"
#include "support/wait.h"
#include "ui/pages/question_preview/question_preview_page_model.h"
#include "utils/log_utils.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// Adds a log recorder and a canned exam reply to the fixture, so that a test can count loads by
// the lines they write.
class RoutedPageArgumentsTest : public test::RoutedPagesFixture {
 protected:
  void SetUp() override {
    RoutedPagesFixture::SetUp();
    // Installed before the pages show, so early lines are caught as well. The sink holds a pointer
    // to this fixture and must be taken out before it goes.
    LogUtils::setSinkForTesting([this](const QString& line) { logged << line; });
    // Answers for any exam id with a single answered question, which is why the review page is
    // expected to show one entry.
    server->on("GET", "/v1/exams/detail-optimized/:examId", [](const RecordedRequest&) {
      return ScriptedReply::ok(Json{{"exam", Json{{"subjectId", "s1"}, {"objectName", "第一章"}}},
                                    {"answers", Json::array({Json{{"questionId", "q2"}, {"result", 1}}})}});
    });
    showPages();
  }
  void TearDown() override {
    // Removed first, so that lines written during the teardown no longer reach this object.
    LogUtils::setSinkForTesting(nullptr);
    RoutedPagesFixture::TearDown();
  }

  // Matches part of a line, so prefixes added by the logger don't matter.
  QStringList loggedWith(const QString& words) const { return logged.filter(words); }

  QStringList logged;
};

TEST_F(RoutedPageArgumentsTest, EachPageLoadsOnceWithItsArguments) {
  struct Case {
    const char* what;
    QString page;
    QVariantMap arguments;
    QString objectName;
    // A log line each load of the page writes, with the argument it loaded with.
    QString loadLine;
    // Compared with the end of the line, so the id must come last: "examId=e7" and nothing after
    // it. Rows with an empty loadLine skip the count.
    QString expectedLoadLine;
    // Log lines of a load that failed.
    QStringList failureWords;
    // What the ready page shows of its arguments.
    std::function<bool(QQuickItem*)> showsItsArguments;
  };
  // Searches the whole object tree of the page by type and gives null while no model is there,
  // which the wait below allows for.
  const auto modelOf = [](QQuickItem* page) { return page->findChild<QuestionPreviewPageModel*>(); };
  const Case cases[] = {
      {"an attempt's review from the practice history",
       QStringLiteral("ExamAttemptReviewPage"),
       {{"examId", "e7"}, {"title", "第一章"}, {"practiceTitle", "历史单题练习"}},
       QStringLiteral("examAttemptReviewPage"),
       QStringLiteral("ExamApiService.detailOptimized: examId="),
       QStringLiteral("ExamApiService.detailOptimized: examId=e7"),
       {QStringLiteral("加载历史详情失败"), QStringLiteral("无效的编号")},
       [](QQuickItem* page) { return page->property("model").value<QObject*>()->property("entries").toList().size() == 1; }},
      {"a single question's preview",
       QStringLiteral("SingleQuestionPreviewPage"),
       {{"questionId", "q4"}, {"title", "第4题"}, {"practiceTitle", "单题练习"}, {"actionLabel", "练这道题"}},
       QStringLiteral("singleQuestionPreviewPage"),
       {},
       {},
       {QStringLiteral("加载题目预览失败"), QStringLiteral("题目不存在")},
       [](QQuickItem* page) {
         // The id alone would only show that the argument arrived; a filled card shows that the
         // question was loaded with it.
         QObject* model = page->property("model").value<QObject*>();
         return model->property("questionId").toString() == QStringLiteral("q4") &&
                !model->property("card").toMap().isEmpty();
       }},
      {"a group of questions",
       QStringLiteral("QuestionGroupReviewPage"),
       {{"questionIds", QStringList{"q1", "q3"}}, {"title", "题目列表"}, {"practiceTitle", "题目列表"}},
       QStringLiteral("questionGroupReviewPage"),
       {},
       {},
       {QStringLiteral("加载题目分组失败")},
       [](QQuickItem* page) { return page->property("model").value<QObject*>()->property("rows").toList().size() == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the home page, so the page of the case before is not in the way.
    bootstrap->router()->go(QStringLiteral("/home"));
    // Cleared after going home and before the push: the lines counted below then belong to this
    // page, and its first load is not lost.
    logged.clear();
    bootstrap->router()->pushPage(c.page, c.arguments);
    QQuickItem* page = nullptr;
    QuestionPreviewPageModel* model = nullptr;
    // Ends on any status other than loading, so a failed load is reported at once by the checks
    // below instead of by a timeout. The lambda also leaves the page and model it found for them.
    ASSERT_TRUE(test::waitUntil([&] {
      page = test::findQuickItem(view.get(), c.objectName);
      model = page ? modelOf(page) : nullptr;
      return model && model->status() != QLatin1String("loading");
    })) << warnings.join('\n').toStdString();
    EXPECT_EQ(model->status(), QStringLiteral("ready")) << model->errorText().toStdString();
    EXPECT_TRUE(model->errorText().isEmpty());
    EXPECT_TRUE(c.showsItsArguments(page));
    // A first load with empty arguments could fail and then be covered by a good second one. The
    // final status would hide that, but the log keeps it.
    for (const QString& words : c.failureWords) {
      EXPECT_EQ(loggedWith(words), QStringList()) << "a load with missing arguments";
    }
    if (!c.loadLine.isEmpty()) {
      const QStringList loads = loggedWith(c.loadLine);
      // None would mean that the load wrote no line, and two that the page loaded twice.
      ASSERT_EQ(loads.size(), 1) << loads.join('\n').toStdString();
      EXPECT_TRUE(loads.first().endsWith(c.expectedLoadLine)) << loads.first().toStdString();
    }
  }
}

}  // namespace
}  // namespace pellbrook
