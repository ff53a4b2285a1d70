#include "ui/pages/past_papers/past_papers_provider.h"

#include <gtest/gtest.h>

#include <set>

#include "data/api/services/api_service.h"
#include "data/providers/data_service_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/providers/subject_providers.h"
#include "data/services/question_bank/catalog_services_sqlite.h"
#include "data/services/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "support/api_test_fixture.h"
#include "support/data_folder_fixture.h"
#include "support/wait.h"
#include "ui/navigation/app_router.h"
#include "ui/pages/chapter_practice_nav/attempt_list_page_model.h"
#include "ui/pages/past_papers/past_papers_page_model.h"
#include "ui/providers/current_user_id_provider.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

const QString kPapers = QStringLiteral("/v1/testpapers/list-flat");
const QString kHint1 = QStringLiteral("（数据源1不一定准）");

// Local papers of subject s1: p-a (3 questions), p-b and p-b2 (two each, same
// name once with the data-source note), p-c (one, named with the note), p-empty
// (no questions); p-old of 2016 and p-new of 2024 for the year filters.
const char* kLocalBank = R"SQL(
  INSERT INTO Subject (id, name, orderNum) VALUES ('s1', '中级 软件设计师', 1), ('s2', '高级 系统架构设计师', 2);
  INSERT INTO TestPaper (id, name, subjectid, duration, orderNum) VALUES
    ('p-a', '2023年上半年 软件设计师 上午卷', 's1', 150, 1),
    ('p-b', '2022年 案例分析（数据源2不一定准）', 's1', 150, 5),
    ('p-b2', '2022年案例分析', 's1', 150, 3),
    ('p-c', '2021年论文（数据源1不一定准）', 's1', 120, 4),
    ('p-empty', '空卷', 's1', 90, 6),
    ('p-old', '2016年 综合知识', 's1', 150, 7),
    ('p-new', '2024年 综合知识', 's1', 150, 8),
    ('q-s2', '2020年 论文', 's2', 120, 1);
  INSERT INTO Question (id, title, type, subjectid, testpaperid) VALUES
    ('a1', '一', 0, 's1', 'p-a'), ('a2', '二', 0, 's1', 'p-a'), ('a3', '三', 0, 's1', 'p-a'),
    ('b1', '一', 0, 's1', 'p-b'), ('b2', '二', 0, 's1', 'p-b'),
    ('c1', '一', 0, 's1', 'p-b2'), ('c2', '二', 0, 's1', 'p-b2'),
    ('d1', '一', 2, 's1', 'p-c'),
    ('o1', '一', 0, 's1', 'p-old'), ('n1', '一', 0, 's1', 'p-new'),
    ('s2q', '一', 2, 's2', 'q-s2');
)SQL";

Json serverPaper(const QString& id, const QString& name, qint64 order = 1, qint64 count = 10) {
  return Json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"count", count},
              {"doCount", 2},           {"accuracy", 50},             {"order", order}};
}

PastPaperList read(const Json& list) {
  PastPaperList papers;
  for (const Json& element : list) papers.push_back(TestPaperWithStats::fromJson(element));
  return papers;
}

struct Shown {
  QString id;
  qint64 count;
  QString displayName;
  bool operator==(const Shown&) const = default;
};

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
    const auto resolved = test::waitFor(resolveLocallyAvailablePapers("s1", read(c.server), questions, papers));
    EXPECT_EQ(shown(resolved), c.expected) << c.name;
  }
  // Statistics and the order come from the server.
  const auto kept = test::waitFor(
      resolveLocallyAvailablePapers("s1", read(Json::array({serverPaper("p-a", a, 7)})), questions, papers));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].doCount, 2);
  EXPECT_EQ(kept[0].order, 7);
  EXPECT_EQ(kept[0].year, 2023);
}

// The signed-in user id as the tests set it.
const state::NotifierProvider<state::StateHolder<std::optional<QString>>> testUserProvider(
    [](state::Ref&) { return std::make_shared<state::StateHolder<std::optional<QString>>>(QStringLiteral("u1")); },
    QStringLiteral("testUserProvider"));

class PastPapersNotifierTest : public test::ApiTestFixture {
 protected:
  void SetUp() override {
    ApiTestFixture::SetUp();
    storeTokens(server->issueTokens(), true);
    test::writeQuestionBank(path, QString::fromUtf8(kLocalBank));
    db = test::waitFor(SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite));
    auto init = std::shared_ptr<InitApiService>(new InitApiService(*client));
    auto questions = std::make_shared<QuestionServiceSqlite>(db);
    auto papers = std::make_shared<TestPaperServiceSqlite>(db);
    subject = std::make_shared<CurrentSubjectNotifier>(Subject{"s1", "中级 软件设计师", 1});
    container = std::make_shared<state::Container>(std::vector<state::Override>{
        state::overrideWithValue(sharedPreferencesProvider, prefs), fixedUserDataOwner(),
        initApiServiceProvider.overrideWith([init](state::Ref&) { return init; }),
        statsApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::shared_ptr<StatsApiService>(new StatsApiService(*client)); }),
        examApiServiceProvider.overrideWith(
            [this](state::Ref&) { return std::shared_ptr<ExamApiService>(new ExamApiService(*client)); }),
        state::overrideWithValue(questionServiceProvider, questions),
        state::overrideWithValue(testPaperServiceProvider, papers),
        currentSubjectProvider.overrideWith([this](state::Ref&) { return subject; }),
        currentUserIdProvider.overrideWith(
            [](state::Ref& ref) -> std::optional<QString> { return ref.watch(testUserProvider)->state(); })});
    server->on("POST", kPapers, [this](const RecordedRequest& r) {
      const std::string subjectId = r.body.value("subjectId", Json("")).get<std::string>();
      const Json reply = replies.value(subjectId, Json{{"success", true}, {"data", Json::array()}});
      // The first subject's list is slow, so a switch away from it overtakes it.
      return subjectId == "s1" && slowFirstSubject ? ScriptedReply::plain(reply).delayed(300)
                                                    : ScriptedReply::plain(reply);
    });
  }
  void TearDown() override {
    container->dispose();
    container.reset();
    ApiTestFixture::TearDown();
  }

  std::shared_ptr<PastPapersNotifier> loaded() {
    auto notifier = container->read(pastPapersProvider);
    EXPECT_TRUE(test::waitUntil([&] { return !notifier->state().isLoading(); }));
    return notifier;
  }
  QStringList ids() {
    QStringList out;
    const auto& list = container->read(pastPapersProvider)->state().valueOrNull();
    if (list) for (const auto& p : *list) out << p.id;
    return out;
  }

  test::DataFolderFixture folder;
  QString path = folder.path(QStringLiteral("bank.db"));
  std::shared_ptr<SqliteDatabase> db;
  std::shared_ptr<CurrentSubjectNotifier> subject;
  std::shared_ptr<state::Container> container;
  Json replies = Json{{"s1", Json{{"success", true},
                                  {"data", Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷", 2),
                                                        serverPaper("p-new", "2024年 综合知识", 3),
                                                        serverPaper("p-old", "2016年 综合知识", 1),
                                                        serverPaper("p-b2", "2022年案例分析", 9, 0),
                                                        serverPaper("zz", "不存在", 8)})}}}};
  bool slowFirstSubject = false;
};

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
  ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) == 1; }));
  auto slow = notifier->loadPapers(true);
  subject->set(Subject{"s2", "高级 系统架构设计师", 2});
  EXPECT_TRUE(container->read(isAdvancedSubjectProvider));
  test::waitFor(std::move(slow));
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
  auto user = container->read(testUserProvider);
  struct Case {
    const char* name;
    std::optional<QString> next;
    bool failing;  // the list shows an error before the change
    bool reloads;
  };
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
    test::waitFor(notifier->refresh());
    ASSERT_EQ(notifier->state().hasError(), c.failing) << c.name;
    replies["s1"] = good;
    const int before = server->requestCount(kPapers);
    if (c.next == user->state()) {
      notifier->onUserChanged(c.next, c.next);
    } else {
      user->set(c.next);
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

TEST_F(PastPapersNotifierTest, ComingBackFromAPaperPracticeReloadsThePaperStatistics) {
  server->on("GET", "/v1/exams/exam/history-filtered", [](const RecordedRequest&) {
    return ScriptedReply::plain(Json{{"success", true}, {"data", Json::array()}});
  });
  auto notifier = loaded();
  AppRouter router{buildRouteTable()};
  AttemptListPageModel page(
      container, QVariantMap{{"kind", "pastPaper"}, {"subjectId", "s1"}, {"testPaperId", "p-a"}, {"paperName", "卷"}},
      &router);
  replies["s1"]["data"][0]["doCount"] = 3;
  page.start();
  ASSERT_TRUE(router.location().startsWith(QStringLiteral("/question_bank/past_papers/practice/p-a")));
  EXPECT_EQ(server->requestCount(kPapers), 1);
  ASSERT_TRUE(router.pop());
  ASSERT_TRUE(test::waitUntil([&] {
    const auto& list = notifier->state().valueOrNull();
    return notifier->state().hasData() && list && !list->empty() && list->at(1).doCount == 3;
  }));
  EXPECT_EQ(server->requestCount(kPapers), 2);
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
    EXPECT_EQ(type->state(), c.after) << c.name;
    ASSERT_TRUE(test::waitUntil([&] { return server->requestCount(kPapers) > before && notifier->state().hasData(); }))
        << c.name;
    EXPECT_EQ(ids(), c.shown) << c.name;
  }
}

TEST_F(PastPapersNotifierTest, ThePageShowsTheChipsAndPapersAndOpensAPapersAttemptPage) {
  replies["s1"] = Json{{"success", false}, {"message", "服务维护中"}};
  AppRouter router{buildRouteTable()};
  PastPapersPageModel page(container, &router);
  ASSERT_TRUE(test::waitUntil([&] { return page.status() != "loading"; }));
  EXPECT_EQ(page.status(), QStringLiteral("error"));
  EXPECT_EQ(page.errorText(), QStringLiteral("加载失败: 服务维护中"));

  replies["s1"] = Json{{"success", true},
                       {"data", Json::array({serverPaper("p-a", "2023年上半年 软件设计师 上午卷", 2),
                                             serverPaper("p-new", "2024年 综合知识", 3)})}};
  replies["s1"]["data"][0]["accuracy"] = 83.333;
  page.reload();
  ASSERT_TRUE(test::waitUntil([&] { return page.status() == "ready"; }));
  const auto labels = [](const QVariantList& chips) {
    QStringList out;
    for (const QVariant& chip : chips) {
      out << chip.toMap().value("label").toString() + (chip.toMap().value("selected").toBool() ? "*" : "");
    }
    return out;
  };
  EXPECT_EQ(labels(page.typeChips()), (QStringList{"全部*", "综合知识", "案例"}));
  EXPECT_EQ(labels(page.yearChips()), (QStringList{"全部年份*", "近5年", "近10年", "随机年份"}));
  ASSERT_EQ(page.papers().size(), 2);
  const QVariantMap first = page.papers()[1].toMap();
  EXPECT_EQ(first.value("id").toString(), QStringLiteral("p-a"));
  EXPECT_EQ(first.value("progressText").toString(), QStringLiteral("2/3"));
  EXPECT_EQ(first.value("accuracyText").toString(), QStringLiteral("83.33%"));

  page.selectType(static_cast<int>(PaperTypeFilter::comprehensive));
  EXPECT_EQ(labels(page.typeChips()), (QStringList{"全部", "综合知识*", "案例"}));
  EXPECT_EQ(page.papers().size(), 1);
  page.selectType(static_cast<int>(PaperTypeFilter::all));
  page.selectYear(static_cast<int>(PaperYearFilter::randomYear));
  const std::optional<int> drawn = container->read(selectedRandomPaperYearProvider)->state();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(labels(page.yearChips()).last(), QStringLiteral("随机·%1*").arg(*drawn));
  page.selectYear(static_cast<int>(PaperYearFilter::randomYear));  // draws the other year
  ASSERT_TRUE(test::waitUntil([&] { return container->read(selectedRandomPaperYearProvider)->state() != drawn; }));
  page.selectYear(static_cast<int>(PaperYearFilter::all));

  page.openPaper(QStringLiteral("p-a"));
  EXPECT_EQ(router.location(), QStringLiteral("/question_bank/past_papers/nav/p-a"));
  const nav::PageSpec shown = router.visiblePage();
  EXPECT_EQ(shown.page, QStringLiteral("AttemptListPage"));
  EXPECT_EQ(shown.arguments.value("subjectId").toString(), QStringLiteral("s1"));
  EXPECT_EQ(shown.arguments.value("paperName").toString(), QStringLiteral("2023年上半年 软件设计师 上午卷"));
}

}  // namespace
}  // namespace pellbrook
