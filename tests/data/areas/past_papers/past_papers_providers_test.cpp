/*
 * Checks how a server's list of past papers is matched against the local question bank, and how
 * the notifier that publishes the list loads, filters and reloads it. The first group calls the
 * matching function directly on a bank file written for each test. The remaining tests go through
 * a provider container: they change a canned reply, a filter, the subject or the user, then
 * compare the visible ids. The number of requests counted by the test server shows whether a list
 * was fetched again.
 */
#include "data/areas/past_papers/past_papers_providers.h"

#include <gtest/gtest.h>

#include <set>

#include "data/session/user_data_owner_provider.h"
#include "support/past_papers_fixture.h"

namespace pellbrook {
namespace {

using test::kLocalBank;
using test::kPapers;
using test::PastPapersNotifierTest;
using test::serverPaper;

// Appended to a paper's name to build the variants with a bracketed note. Matching ignores the
// note, but it counts when a display name is chosen.
const QString kHint1 = QStringLiteral("（数据源1不一定准）");

PastPaperList read(const Json& list) {
  PastPaperList papers;
  for (const Json& element : list) papers.push_back(TestPaperWithStats::fromJson(element));
  return papers;
}

// The id and count come from the local bank, the name from either side. The defaulted equality
// lets whole vectors be compared at once.
struct Shown {
  QString id;
  qint64 count;
  QString displayName;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.id.toStdString() << "/" << s.count << "/" << s.displayName.toStdString();
}

std::vector<Shown> shown(const PastPaperList& papers) {
  std::vector<Shown> out;
  for (const auto& p : papers) out.push_back({p.id, p.count, p.displayName});
  return out;
}

class LocalBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeQuestionBank(path, QString::fromUtf8(kLocalBank));
    db = test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
    questions = std::make_shared<QuestionServiceSqlite>(db);
    papers = std::make_shared<TestPaperServiceSqlite>(db);
  }

  // Declared before path, whose initialiser calls it. Members are destroyed in reverse order, so
  // the services and the fixture's hold on the database go before the folder.
  test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<QuestionServiceSqlite> questions;
  std::shared_ptr<TestPaperServiceSqlite> papers;
};

TEST_F(LocalBankTest, ServerPapersAreResolvedAgainstTheLocalBank) {
  const QString a = QStringLiteral("2023年上半年 软件设计师 上午卷");
  struct Case {
    const char* name;
    Json server;
    std::vector<Shown> expected;
  };
  // A match goes by id or by a name compared without blanks and without the bracketed note. In the
  // fourth case x1 and p-a both resolve to the local p-a, so three server papers give two rows,
  // the merged one first because x1 was. In the fifth, y1 has order 9 but carries the note, so the
  // name of y2 is shown although its order is 1.
  const std::vector<Case> cases = {
      {"same id, other name: local id and count, server name", Json::array({serverPaper("p-a", "改过的名字")}),
       {{"p-a", 3, "改过的名字"}}},
      {"name differing by blanks and a bracketed note: the local name is shown",
       Json::array({serverPaper("srv-9", "2023年上半年软件设计师　上午卷" + kHint1)}), {{"p-a", 3, a}}},
      {"equal candidates: the one without the note", Json::array({serverPaper("srv-1", "2022年案例分析")}),
       {{"p-b2", 2, "2022年案例分析"}}},
      {"two server papers for one local paper: the larger order, at the first one's place",
       Json::array({serverPaper("x1", a, 1), serverPaper("p-b2", "2022年案例分析"), serverPaper("p-a", a, 5)}),
       {{"p-a", 3, a}, {"p-b2", 2, "2022年案例分析"}}},
      {"a display name without the note beats a larger order",
       Json::array({serverPaper("y1", "2021年论文" + kHint1, 9), serverPaper("y2", "2021年论文", 1)}),
       {{"p-c", 1, "2021年论文"}}},
      {"a note on both names keeps the server's name", Json::array({serverPaper("y1", "2021年论文" + kHint1)}),
       {{"p-c", 1, "2021年论文" + kHint1}}},
      {"unknown, empty and other subjects' papers are skipped",
       Json::array({serverPaper("zz", "不存在"), serverPaper("p-empty", "空卷"), serverPaper("q-s2", "2020年 论文")}),
       {}},
      {"nothing listed", Json::array(), {}},
  };
  for (const Case& c : cases) {
    const auto resolved = test::waitFor(resolveLocallyAvailablePapers("s1", read(c.server), papers));
    EXPECT_EQ(shown(resolved), c.expected) << c.name;
  }
  // Statistics and the order come from the server.
  const auto kept = test::waitFor(
      resolveLocallyAvailablePapers("s1", read(Json::array({serverPaper("p-a", a, 7)})), papers));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].doCount, 2);
  EXPECT_EQ(kept[0].order, 7);
  EXPECT_EQ(kept[0].year, 2023);
}

TEST_F(PastPapersNotifierTest, LoadsSortsAndFiltersWithoutAskingAgain) {
  auto notifier = loaded();
  ASSERT_TRUE(notifier->state().hasData()) << notifier->state().errorText().toStdString();
  // A server count of 0 and a paper the bank lacks are left out; order descending.
  EXPECT_EQ(ids(), (QStringList{"p-new", "p-a", "p-old"}));

  struct Case {
    PaperTypeFilter type;
    PaperYearFilter year;
    QStringList expected;
  };
  // The rows run on one container and the last returns both filters to all, so p-old coming back
  // shows that narrowing the view did not discard it.
  const std::vector<Case> cases = {
      {PaperTypeFilter::comprehensive, PaperYearFilter::all, {"p-new", "p-old"}},
      {PaperTypeFilter::all, PaperYearFilter::recent5, {"p-new", "p-a"}},
      {PaperTypeFilter::all, PaperYearFilter::recent10, {"p-new", "p-a", "p-old"}},
      {PaperTypeFilter::thesis, PaperYearFilter::all, {}},
      {PaperTypeFilter::all, PaperYearFilter::all, {"p-new", "p-a", "p-old"}},
  };
  for (const Case& c : cases) {
    container->read(selectedPaperTypeFilterProvider)->set(c.type);
    container->read(selectedPaperYearFilterProvider)->set(c.year);
    EXPECT_EQ(ids(), c.expected) << paperTypeFilterLabel(c.type).toStdString() << " "
                                 << paperYearFilterLabel(c.year).toStdString();
  }
  EXPECT_EQ(server->requestCount(kPapers), 1);
}

TEST_F(PastPapersNotifierTest, RandomYearIsDrawnKeptAndRerolledToAnotherYear) {
  auto notifier = loaded();
  container->read(selectedPaperYearFilterProvider)->set(PaperYearFilter::randomYear);
  const std::optional<int> drawn = container->read(selectedRandomPaperYearProvider)->state();
  ASSERT_TRUE(drawn);
  const auto& list = *notifier->state().valueOrNull();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].year, drawn);
  // Repeated because one draw could differ by luck. Each must differ from the year just before it,
  // while older years may return.
  for (int i = 0; i < 6; ++i) {
    const std::optional<int> before = container->read(selectedRandomPaperYearProvider)->state();
    test::waitFor(notifier->rerollRandomYear());
    const std::optional<int> after = container->read(selectedRandomPaperYearProvider)->state();
    EXPECT_NE(after, before);
    EXPECT_EQ((*notifier->state().valueOrNull())[0].year, after);
  }
  // A type whose papers are all of one year keeps that year when rerolled.
  replies["s1"]["data"] = Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷")});
  test::waitFor(notifier->refresh());
  test::waitFor(notifier->rerollRandomYear());
  EXPECT_EQ(container->read(selectedRandomPaperYearProvider)->state(), 2023);
  // Another year filter shows every paper and clears the drawn year.
  container->read(selectedPaperYearFilterProvider)->set(PaperYearFilter::all);
  EXPECT_FALSE(container->read(selectedRandomPaperYearProvider)->state());
  EXPECT_EQ(ids(), (QStringList{"p-a"}));
}

TEST_F(PastPapersNotifierTest, RefusalsAndBadRepliesAreErrorsThatTheNextLoadRetries) {
  struct Case {
    const char* name;
    Json reply;
    QString error;  // a part of the error text
  };
  // The text is taken from message, then from msg, then from a fixed sentence. The string "true"
  // does not count as success. An empty expected text is contained in every string, so the fourth
  // row checks the error state alone, while the last wants the offending field named.
  const std::vector<Case> cases = {
      {"message first", Json{{"success", false}, {"message", "试卷维护"}, {"msg", "其他"}}, "试卷维护"},
      {"msg", Json{{"success", false}, {"msg", "未开通"}}, "未开通"},
      {"no text", Json{{"success", "true"}}, "获取试卷失败，请稍后重试"},
      {"data not a list", Json{{"success", true}, {"data", Json::object()}}, ""},
      {"a mistyped count", Json{{"success", true}, {"data", Json::array({Json{{"id", "p-a"}, {"count", "3"}}})}}, "count"},
  };
  auto notifier = loaded();
  for (const Case& c : cases) {
    replies["s1"] = c.reply;
    test::waitFor(notifier->refresh());
    ASSERT_TRUE(notifier->state().hasError()) << c.name;
    EXPECT_TRUE(notifier->state().errorText().contains(c.error)) << c.name << notifier->state().errorText().toStdString();
  }
  // Nothing was kept, so an ordinary load asks again.
  replies["s1"] = Json{{"success", true}, {"data", Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷")})}};
  test::waitFor(notifier->loadPapers());
  EXPECT_EQ(ids(), (QStringList{"p-a"}));
  const int asked = server->requestCount(kPapers);
  test::waitFor(notifier->loadPapers());
  EXPECT_EQ(server->requestCount(kPapers), asked);
}

TEST_F(PastPapersNotifierTest, TheNewestLoadWinsWhenTheSubjectChanges) {
  slowFirstSubject = true;
  replies["s2"] = Json{{"success", true}, {"data", Json::array({serverPaper("q-s2", "2020年 论文")})}};
  auto notifier = container->read(pastPapersProvider);  // starts the slow load of s1
  // The request must have reached the server before the subject changes; otherwise no load of s1
  // would be under way to be overtaken.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) == 1; }));
  auto slow = notifier->loadPapers(true);
  subject->set(Subject{"s2", "高级 系统架构设计师", 2});
  EXPECT_TRUE(container->read(isAdvancedSubjectProvider));
  // Waiting for the overtaken load to end gives its late reply the chance to replace the list,
  // which the id check below must not find.
  test::waitFor(std::move(slow));
  // The count of three covers two loads of s1 and one of s2. Data alone would not show that s2 had
  // been asked for.
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) >= 3 && notifier->state().hasData(); }));
  EXPECT_EQ(ids(), (QStringList{"q-s2"}));

  // No subject: an empty list without a request.
  const int asked = server->requestCount(kPapers);
  subject->set(std::nullopt);
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().hasData() && ids().isEmpty(); }));
  EXPECT_FALSE(container->read(isAdvancedSubjectProvider));
  EXPECT_EQ(server->requestCount(kPapers), asked);
}

TEST_F(PastPapersNotifierTest, AnotherUserReloadsAndTheSameUserOnlyAfterAFailure) {
  auto notifier = loaded();
  auto user = container->read(userDataOwnerProvider);
  struct Case {
    const char* name;
    std::optional<QString> next;
    bool failing;  // the list shows an error before the change
    bool reloads;
  };
  // Each row starts from the user the row before left, so the order matters: signing in as u1 is
  // what makes the next two rows same-user changes.
  const std::vector<Case> cases = {
      {"another account", QStringLiteral("u2"), false, true},
      {"signed out", std::nullopt, false, true},
      {"signed in", QStringLiteral("u1"), false, true},
      {"same user, list shown", QStringLiteral("u1"), false, false},
      {"same user after a failure", QStringLiteral("u1"), true, true},
  };
  const Json good = replies["s1"];
  for (const Case& c : cases) {
    replies["s1"] = c.failing ? Json{{"success", false}} : good;
    // Brings the list into the state the row asks for. This costs a request, so the baseline count
    // is read only afterwards.
    test::waitFor(notifier->refresh());
    ASSERT_EQ(notifier->state().hasError(), c.failing) << c.name;
    replies["s1"] = good;
    const int before = server->requestCount(kPapers);
    if (c.next == user->userId()) {
      notifier->onUserChanged(c.next, c.next);
    } else {
      user->setUserId(c.next);
    }
    if (c.reloads) {
      ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) == before + 1 && notifier->state().hasData(); }))
          << c.name;
    } else {
      // A reload would have shown the spinner at once.
      EXPECT_FALSE(notifier->state().isLoading()) << c.name;
      EXPECT_TRUE(notifier->state().hasData()) << c.name;
    }
  }
}

TEST_F(PastPapersNotifierTest, AThesisFilterTheNextSubjectDoesNotOfferGoesBackToAll) {
  replies["s2"] = Json{{"success", true}, {"data", Json::array({serverPaper("q-s2", "2020年 论文")})}};
  auto notifier = loaded();
  auto type = container->read(selectedPaperTypeFilterProvider);
  struct Case {
    const char* name;
    Subject next;
    PaperTypeFilter chosen;
    PaperTypeFilter after;
    QStringList shown;
  };
  // The subject carries over between rows: the first leaves s2 selected, so the second really goes
  // back to s1, and the third leaves it again. The last list is empty because the only paper of s2
  // is an essay paper, which the comprehensive filter hides.
  const std::vector<Case> cases = {
      {"thesis, to an advanced subject", Subject{"s2", "高级 系统架构设计师", 2}, PaperTypeFilter::thesis,
       PaperTypeFilter::thesis, {"q-s2"}},
      {"thesis, to a subject without essays", Subject{"s1", "中级 软件设计师", 1}, PaperTypeFilter::thesis,
       PaperTypeFilter::all, {"p-new", "p-a", "p-old"}},
      {"comprehensive stays", Subject{"s2", "高级 系统架构设计师", 2}, PaperTypeFilter::comprehensive,
       PaperTypeFilter::comprehensive, {}},
  };
  for (const Case& c : cases) {
    type->set(c.chosen);
    const int before = server->requestCount(kPapers);
    subject->set(c.next);
    // Checked without waiting, so the filter has to be reset during the subject change itself,
    // before the new list arrives.
    EXPECT_EQ(type->state(), c.after) << c.name;
    // The request count is part of the condition because the old subject's list could satisfy
    // hasData on its own.
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) > before && notifier->state().hasData(); }))
        << c.name;
    EXPECT_EQ(ids(), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace pellbrook
