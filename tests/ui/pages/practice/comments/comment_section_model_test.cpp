/*
 * Tests what the comment section of a practice page shows and reports, running the real section
 * model against a practice screen and a test comment server. A test usually fills the server,
 * opens the chapter, builds a section for one row and switches on recite mode, which makes the
 * section visible without an answer. Comments have to be added before the screen opens, because
 * the thread is loaded once at that point. Results are read from the entry maps the model hands to
 * QML, from its signals, and from the server's request counts. The date test at the end needs none
 * of this and calls the formatter directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>

#include "data/session/current_user_id_provider.h"
#include "support/fixed_shown_time_zone.h"
#include "support/practice_page_fixture.h"
#include "support/wait.h"
#include "ui/pages/practice/comments/comment_section_model.h"
#include "data/areas/comments/comment_thread_notifier.h"

namespace pellbrook {
namespace {

// The comment section of chapter c1's pages (q1, q2, q3), signed in as
// `signedInAs` (none: a guest), which signIn changes as a sign-in would.
class CommentSectionTest : public test::PracticePageFixture {
 protected:
  // The base fixture builds a container of its own first; it is disposed and replaced so that the
  // signed-in user comes from the field of this class. The override captures the fixture and reads
  // the field whenever the provider is built, not once at set-up.
  void SetUp() override {
    PracticePageFixture::SetUp();
    shared->dispose();
    shared = std::shared_ptr<state::Container>(makeContainer({
        authServiceOnClient(),
        currentUserWithoutAnalytics(),
        currentUserIdProvider.overrideWith([this](state::Ref&) { return signedInAs; }),
    }));
  }

  // The field is set before the provider is invalidated, since the provider reads it when it is
  // rebuilt. A test that starts as a guest resets the field directly, before the screen opens.
  void signIn(std::optional<QString> id) {
    signedInAs = std::move(id);
    shared->invalidate(currentUserIdProvider);
  }

  test::CommentServer& comments() { return practice->comments; }

  // The section of `row` on the chapter's screen, the thread of its question loaded when it is the current one.
  std::unique_ptr<CommentSectionModel> sectionOf(PracticePageModel& screen, int row = 0) {
    auto section = std::make_unique<CommentSectionModel>(shared, router.get());
    section->setScreen(&screen);
    section->setRow(row);
    // A section whose row is not the current question has no thread, and the wait ends at once for
    // it. A failed load ends the wait too, so callers check the status themselves. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(test::waitUntil([&] { return !section->thread() || !section->thread()->state().commentLoading; }));
    return section;
  }

  // Out of range gives an empty map, so a missing comment fails the caller's comparison instead of
  // ending the run on a bad index.
  static QVariantMap entry(const CommentSectionModel& s, int i) {
    return i < s.comments().size() ? s.comments().at(i).toMap() : QVariantMap();
  }
  // Finds an entry by its text, for tests that should not depend on the order of the list. The
  // first match wins, so texts within a test have to differ.
  static QVariantMap entryWith(const CommentSectionModel& s, const QString& content) {
    for (const auto& e : s.comments()) {
      if (e.toMap().value("content") == content) return e.toMap();
    }
    ADD_FAILURE() << "no comment " << content.toStdString();
    return {};
  }
  static QStringList replyTexts(const QVariantMap& e) {
    QStringList out;
    for (const auto& r : e.value("replies").toList()) out << r.toMap().value("html").toString();
    return out;
  }

  std::optional<QString> signedInAs = QStringLiteral("u1");
};

// Two conditions must hold together: the row is the current question, and it is answered or recite
// mode is on. The steps switch one at a time, turning recite mode off again before the answer so
// that the answer alone accounts for the section showing.
TEST_F(CommentSectionTest, ShowsOnTheCurrentQuestionOnceAnsweredOrInReciteMode) {
  auto& screen = openChapter();
  auto first = sectionOf(screen, 0);
  auto second = sectionOf(screen, 1);
  EXPECT_FALSE(first->shown()) << "not answered yet";
  screen.toggleReciteMode();
  EXPECT_TRUE(first->shown());
  EXPECT_FALSE(second->shown()) << "not the current question";
  screen.toggleReciteMode();
  test::waitFor(screen.answer(0, QStringLiteral("B")));
  EXPECT_TRUE(first->shown());
  screen.goToQuestion(1, false);
  ASSERT_TRUE(test::waitUntil([&] { return screen.currentIndex() == 1; }));
  EXPECT_FALSE(first->shown()) << "answered, but no longer current";
  // Row 1 is current now but has no answer, and recite mode is off.
  EXPECT_FALSE(second->shown());
}

TEST_F(CommentSectionTest, EntriesShowLikesRepliesAndTheirCollapse) {
  test::FixedShownTimeZone shownIn("Asia/Shanghai");  // the server's own zone
  const QString five = comments().add("q1", "五条回复", 12, "2024-05-03T08:05:00");
  const QString three = comments().add("q1", "三条回复", 0, "2024-05-02 21:30:00");
  // Written by u1, the signed-in user, so this is the one entry that can be deleted; its date
  // cannot be parsed.
  comments().add("q1", "我的评论", 0, "不是日期", {}, "u1", "小青");
  // The angle brackets check that reply text is escaped before it is put into HTML next to the
  // bold name.
  for (int i = 1; i <= 5; ++i) comments().add("q1", QStringLiteral("回复<%1>").arg(i), 0, "2024-05-04T08:00:00", five);
  for (int i = 1; i <= 3; ++i) comments().add("q1", QStringLiteral("短%1").arg(i), 0, "2024-05-04T08:00:00", three);
  // The server's count says 4 while the thread holds none of them.
  comments().threads["q1"][2]["replyCount"] = 4;
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  screen.toggleReciteMode();
  ASSERT_EQ(section->status(), "ready");
  ASSERT_EQ(section->comments().size(), 3);

  const QVariantMap a = entryWith(*section, "五条回复");
  EXPECT_EQ(a.value("likeText"), "12");
  EXPECT_EQ(a.value("timeText"), "2024-05-03 08:05");
  EXPECT_EQ(a.value("replyCountText"), "") << "the server counted none";
  // Collapsed, an entry lists its first three replies; with five held, the label below offers the
  // remaining 5 - 3 = 2.
  EXPECT_EQ(replyTexts(a), (QStringList{"<b>小林: </b>回复&lt;1&gt;", "<b>小林: </b>回复&lt;2&gt;",
                                        "<b>小林: </b>回复&lt;3&gt;"}));
  EXPECT_EQ(a.value("moreRepliesText"), "展开更多回复 (2)");
  EXPECT_FALSE(a.value("canDelete").toBool());

  const QVariantMap b = entryWith(*section, "三条回复");
  // With no likes the label is the word for liking instead of a zero.
  EXPECT_EQ(b.value("likeText"), "点赞");
  EXPECT_EQ(b.value("timeText"), "2024-05-02 21:30");
  EXPECT_EQ(replyTexts(b).size(), 3);
  EXPECT_EQ(b.value("moreRepliesText"), "") << "exactly three: all shown";

  const QVariantMap c = entryWith(*section, "我的评论");
  EXPECT_EQ(c.value("timeText"), "不是日期");
  // This text follows the server's count and not the replies held, so it can say 4 beside an empty
  // list.
  EXPECT_EQ(c.value("replyCountText"), "4 条回复");
  EXPECT_TRUE(replyTexts(c).isEmpty());
  EXPECT_TRUE(c.value("canDelete").toBool());

  section->toggleReplies(five);
  // Entries are copies, so the map has to be fetched again to see the toggled state.
  const QVariantMap expanded = entryWith(*section, "五条回复");
  EXPECT_EQ(replyTexts(expanded).size(), 5);
  EXPECT_EQ(expanded.value("moreRepliesText"), "收起回复");
}

TEST_F(CommentSectionTest, TheDeleteButtonFollowsTheSignedInUser) {
  comments().add("q1", "我的评论", 0, "2024-05-02T08:00:00", {}, "u1", "小青");
  // Done before the screen opens, so the first thing the section sees is a guest.
  signedInAs.reset();
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  screen.toggleReciteMode();
  EXPECT_FALSE(section->signedIn());
  EXPECT_FALSE(entry(*section, 0).value("canDelete").toBool()) << "never to a guest";
  signIn(QStringLiteral("u1"));
  EXPECT_TRUE(section->signedIn());
  EXPECT_TRUE(entry(*section, 0).value("canDelete").toBool()) << "at once on sign-in";
  // The comment belongs to u1, so another member loses the button just as a guest does.
  signIn(QStringLiteral("u2"));
  EXPECT_FALSE(entry(*section, 0).value("canDelete").toBool());
}

TEST_F(CommentSectionTest, AGuestIsAskedToSignInAndKeepsTheText) {
  signedInAs.reset();
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  QSignalSpy login(section.get(), &CommentSectionModel::loginRequired);
  QSignalSpy submitted(section.get(), &CommentSectionModel::submitted);
  test::waitFor(section->submitText(QStringLiteral("很好的题目")));
  // No comment c1 was added: the sign-in check comes before the comment is looked up. Submitting,
  // liking and replying each emit the signal once, hence 3.
  section->like(QStringLiteral("c1"));
  section->reply(QStringLiteral("c1"));
  EXPECT_EQ(login.count(), 3);
  EXPECT_EQ(submitted.count(), 0) << "the box keeps what was typed";
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/comments/CreatePC")), 0);

  // Asking for a sign-in and going there are separate steps: the signal alone does not navigate,
  // this call does.
  section->openLogin();
  ASSERT_TRUE(test::waitUntil([&] { return router->visiblePage().page == QStringLiteral("LoginPage"); }));
}

TEST_F(CommentSectionTest, SendingReportsItsOutcome) {
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  screen.toggleReciteMode();
  QSignalSpy messages(section.get(), &CommentSectionModel::message);
  QSignalSpy submitted(section.get(), &CommentSectionModel::submitted);

  // Silent on purpose: neither an error message nor the signal that clears the box.
  test::waitFor(section->submitText(QString()));
  EXPECT_EQ(messages.count() + submitted.count(), 0) << "an empty box sends nothing";

  // Three characters, one short of the minimum of 4.
  test::waitFor(section->submitText(QStringLiteral("abc")));
  ASSERT_EQ(messages.count(), 1);
  EXPECT_EQ(messages.at(0).at(0), "评论内容至少需要4个字符");
  EXPECT_EQ(messages.at(0).at(2), 2000);

  // The refusal stays set on the server until it is cleared, so it would also hit the successful
  // post below.
  comments().refusal = QStringLiteral("Internal Server Error: NullReferenceException");
  test::waitFor(section->submitText(QStringLiteral("很好的题目")));
  ASSERT_EQ(messages.count(), 2);
  EXPECT_EQ(messages.at(1).at(0), "评论提交失败，请稍后重试") << "a technical text is not shown";

  comments().refusal.clear();
  test::waitFor(section->submitText(QStringLiteral("很好的题目")));
  // One signal over the whole test: neither the short text nor the refused one emitted it, so the
  // box kept both.
  EXPECT_EQ(submitted.count(), 1);
  EXPECT_EQ(section->status(), "ready");
  // Read without a further wait: the submit task ends after the thread has been reloaded, and the
  // newest comment comes first.
  EXPECT_EQ(entry(*section, 0).value("content"), "很好的题目");
  EXPECT_TRUE(entry(*section, 0).value("canDelete").toBool());
}

TEST_F(CommentSectionTest, AFailedLoadOffersARetryAndAFailedLikeIsReported) {
  comments().add("q1", "第一题的评论", 2);
  // Set before the screen opens so that the very first load is the one that fails.
  comments().refuseList = true;
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  screen.toggleReciteMode();
  EXPECT_EQ(section->status(), "error");
  EXPECT_EQ(section->errorText(), "评论加载失败");

  comments().refuseList = false;
  // Starts the load and returns nothing to wait on, so the status is polled.
  section->retry();
  ASSERT_TRUE(test::waitUntil([&] { return section->status() == "ready"; }));

  QSignalSpy messages(section.get(), &CommentSectionModel::message);
  comments().offline = true;
  test::waitFor(section->likeTask(entry(*section, 0).value("id").toString()));
  ASSERT_EQ(messages.count(), 1);
  // The like is undone after the failure: 2 again, not 3, and not marked as liked.
  EXPECT_EQ(entry(*section, 0).value("likeText"), "2");
  EXPECT_FALSE(entry(*section, 0).value("liked").toBool());
}

TEST_F(CommentSectionTest, AReplyNeedsTextAndTheSortSwitchReorders) {
  // The newer comment has fewer likes, so the two orders give opposite results and a switch that
  // did nothing would show.
  comments().add("q1", "冷", 1, "2024-05-02T08:00:00");
  comments().add("q1", "热", 9, "2024-05-01T08:00:00");
  auto& screen = openChapter();
  auto section = sectionOf(screen);
  screen.toggleReciteMode();
  EXPECT_EQ(entry(*section, 0).value("content"), "冷");
  section->setSort(QStringLiteral("hottest"));
  EXPECT_EQ(section->sort(), "hottest");
  EXPECT_EQ(entry(*section, 0).value("content"), "热");

  QSignalSpy sheet(section.get(), &CommentSectionModel::replyRequested);
  const QString id = entry(*section, 0).value("id").toString();
  section->reply(id);
  ASSERT_EQ(sheet.count(), 1);
  EXPECT_EQ(sheet.at(0).at(1), "小林");
  // The result tells the sheet whether it may close. For a real text it is true straight away,
  // before the server has replied, which is why the reply is waited for below.
  EXPECT_FALSE(section->sendReply(id, QString())) << "an empty sheet stays open";
  EXPECT_TRUE(section->sendReply(id, QStringLiteral("同意")));
  // The thread is emptied while it reloads.
  ASSERT_TRUE(test::waitUntil(
      [&] { return section->status() == "ready" && replyTexts(entry(*section, 0)).size() == 1; }));
  // The reply is signed by the signed-in member, and it sits on entry 0 because the chosen order
  // outlives the reload.
  EXPECT_EQ(replyTexts(entry(*section, 0)).front(), "<b>小青: </b>同意");
}

// A section holds a thread while its question is the current one. Moving on makes the second
// section load its thread and the first let go of its own.
TEST_F(CommentSectionTest, TheCurrentQuestionsThreadLoadsWhenItIsShown) {
  comments().add("q1", "第一题的评论");
  comments().add("q2", "第二题的评论");
  auto& screen = openChapter();
  auto first = sectionOf(screen, 0);
  auto second = sectionOf(screen, 1);
  screen.toggleReciteMode();
  EXPECT_EQ(entry(*first, 0).value("content"), "第一题的评论");
  EXPECT_EQ(second->thread(), nullptr) << "not the current question";
  screen.goToQuestion(1, false);
  ASSERT_TRUE(test::waitUntil([&] { return screen.currentIndex() == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return second->status() == "ready"; }));
  EXPECT_EQ(entry(*second, 0).value("content"), "第二题的评论");
  EXPECT_EQ(first->thread(), nullptr);
}

TEST_F(CommentSectionTest, TheOrderChosenHoldsForTheNextQuestion) {
  comments().add("q1", "冷", 1, "2024-05-02T08:00:00");
  comments().add("q2", "新而冷", 0, "2024-05-02T08:00:00");
  comments().add("q2", "旧而热", 7, "2024-05-01T08:00:00");
  auto& screen = openChapter();
  auto first = sectionOf(screen, 0);
  auto second = sectionOf(screen, 1);
  screen.toggleReciteMode();
  // Chosen on the first question's section and never on the second's. By time q2 would start with
  // the newer comment without likes; by likes the one with 7 leads.
  first->setSort(QStringLiteral("hottest"));
  screen.goToQuestion(1, false);
  ASSERT_TRUE(test::waitUntil([&] { return second->status() == "ready"; }));
  EXPECT_EQ(second->sort(), "hottest");
  EXPECT_EQ(entry(*second, 0).value("content"), "旧而热");
}

TEST_F(CommentSectionTest, AnEmptySetLoadsNoThread) {
  // The one id asked for matches no question, so the set is empty and there is nothing to load
  // comments for.
  auto& screen = openPage(QStringLiteral("/practice_session"),
                          QVariantMap{{"subjectId", "s1"}, {"title", "练习"}, {"questionIds", QStringList{"missing"}}},
                          false);
  EXPECT_EQ(screen.status(), "empty");
  EXPECT_EQ(server->requestCount(QStringLiteral("/v1/comments/List")), 0);
}

TEST(CommentSectionDates, AreShownInTheDevicesZoneOrLeftAsTheyCame) {
  struct Case {
    const char* given;
    const char* shownIn;
    const char* shown;
  };
  // A time without a zone is read as the server's, eight hours ahead of UTC: 08:05 there is 00:05
  // in UTC. A time with a zone keeps its own meaning, so 23:30Z becomes 07:30 the next day in
  // Shanghai, and 23:30+08:00 is 15:30Z, or 11:30 in New York's summer time. Seconds and fractions
  // are cut off, and text that is no date comes back unchanged.
  const Case cases[] = {
      {"2024-05-01T08:05:00", "Asia/Shanghai", "2024-05-01 08:05"},  // no zone: the server's
      {"2024-05-01T08:05:00", "UTC", "2024-05-01 00:05"},
      {"2024-05-01 08:05:59", "Asia/Shanghai", "2024-05-01 08:05"},
      {"2024-05-01T08:05:00.123", "Asia/Shanghai", "2024-05-01 08:05"},
      {"2024-05-01T23:30:00Z", "Asia/Shanghai", "2024-05-02 07:30"},
      {"2024-05-01T23:30:00+08:00", "Asia/Shanghai", "2024-05-01 23:30"},
      {"2024-05-01T23:30:00+08:00", "America/New_York", "2024-05-01 11:30"},
      {"昨天", "UTC", "昨天"},
      {"", "UTC", ""},
  };
  test::FixedShownTimeZone shownIn("UTC");
  for (const Case& c : cases) {
    shownIn.set(c.shownIn);
    EXPECT_EQ(CommentSectionModel::formatDate(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown))
        << c.given << " in " << c.shownIn;
  }
}

}  // namespace
}  // namespace pellbrook
