/*
 * Exercises the favourites page model against scripted server replies, after checking its filter
 * function on its own. The fixture seeds four favourite ids, and the tests build a model over the
 * shared container and wait for its status before reading cards or selectors. Filter choices and
 * the panel state live in that container, so a second model sees what the first one set. Loads
 * finish asynchronously, which is why assertions follow a wait on status, selector status or card
 * ids.
 */
#include "ui/pages/favorites/favorites_page_model.h"

#include <gtest/gtest.h>

#include "support/question_collections_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

using test::RecordedRequest;
using test::ScriptedReply;

// A null chapter, paper or point leaves that column unset instead of setting it to an empty
// string, so the filter cases can include questions without a value.
Question favourite(const char* id, const char* chapter, const char* paper, const char* point) {
  Question q;
  q.setId(QString::fromLatin1(id));
  if (chapter) q.setChapterid(QString::fromLatin1(chapter));
  if (paper) q.setTestpaperid(QString::fromLatin1(paper));
  if (point) q.setKnowledgepointid(QString::fromLatin1(point));
  return q;
}

TEST(FavoriteFiltersTest, EachSetFilterKeepsExactMatchesInListOrder) {
  const std::vector<Question> all = {favourite("1", "c1", "p1", "k1"), favourite("2", "c1", "p2", nullptr),
                                     favourite("3", nullptr, "p1", "k1"), favourite("4", "c2", "p1", "k1")};
  struct Case {
    const char* name;
    std::optional<QString> chapter, paper, point;
    QStringList ids;
  };
  // Set filters combine with AND: chapter c1 alone keeps 1 and 2, and adding paper p1 leaves 1. An
  // empty optional means no filter, whereas the last row's QString() is a filter that is set, and
  // it drops even question 3, whose chapter was not set.
  const std::vector<Case> cases = {
      {"none", {}, {}, {}, {"1", "2", "3", "4"}},
      {"chapter", "c1", {}, {}, {"1", "2"}},
      {"chapter and paper", "c1", "p1", {}, {"1"}},
      {"knowledge point", {}, {}, "k1", {"1", "3", "4"}},
      {"nobody's chapter", "c9", {}, {}, {}},
      {"an empty id matches only an empty column", QString(), {}, {}, {}},
  };
  for (const Case& c : cases) {
    FavoriteFilters f;
    f.ids[FavoriteFilters::Chapter] = c.chapter;
    f.ids[FavoriteFilters::Paper] = c.paper;
    f.ids[FavoriteFilters::KnowledgePoint] = c.point;
    QStringList ids;
    for (const Question& q : filterFavorites(all, f)) ids << q.id();
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

class FavoritesPageModelTest : public test::QuestionCollectionsFixture {
 protected:
  void SetUp() override {
    QuestionCollectionsFixture::SetUp();
    // Seeded before a test body builds its model, so the first load finds these ids. Four ids give
    // three cards.
    practice->favorites = {"q1", "q3", "q6", "gone"};
  }

  // Keeps the order of questions(), so comparing with a list checks the sorting as well as the
  // membership.
  static QStringList ids(const FavoritesPageModel& vm) {
    QStringList out;
    for (const QVariant& q : vm.questions()) out << q.toMap().value("id").toString();
    return out;
  }

  // Index 0 holds the chapters and index 1 the papers. at() requires an index in range.
  static QVariantMap selector(const FavoritesPageModel& vm, int index) { return vm.selectors().at(index).toMap(); }

  static QStringList names(const QVariantList& items) {
    QStringList out;
    for (const QVariant& item : items) out << item.toMap().value("name").toString();
    return out;
  }
};

TEST_F(FavoritesPageModelTest, CardsShowTheSubjectsFavouritesNewestFirstWithTheirTypeAndChapter) {
  FavoritesPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready"; }));
  // Highest orderNum first; "gone" is not in the bank.
  EXPECT_EQ(ids(vm), (QStringList{"q6", "q3", "q1"}));
  const QVariantMap q6 = vm.questions()[0].toMap();
  EXPECT_EQ(q6.value("subtitle").toString(), QStringLiteral("类型: 案例题 | 分值: 0"));
  EXPECT_EQ(q6.value("chapterLine").toString(), QString());
  EXPECT_EQ(q6.value("html").toString(), QStringLiteral("<p>六</p>"));
  EXPECT_EQ(vm.questions()[1].toMap().value("subtitle").toString(), QStringLiteral("类型: 论文题 | 分值: 0"));

  // Practising from a card starts a session limited to that single question: the selection carries
  // just q3.
  vm.practise("q3");
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("收藏题单题练习"));
  EXPECT_EQ(router.visiblePage().arguments.value("selection").toMap().value("questionIds").toStringList(),
            QStringList{"q3"});
  router.pop();
  vm.openPreview("q1");
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("SingleQuestionPreviewPage"));
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("收藏题"));
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), QStringLiteral("收藏题单题练习"));
}

// The inner block destroys the first model while the shared container lives on. Whatever the
// second model shows must therefore have been kept outside the page.
TEST_F(FavoritesPageModelTest, SelectorsListTheCurrentSubjectsCatalogueAndFiltersOutliveThePage) {
  {
    FavoritesPageModel vm(shared, &router);
    // Each selector has a status of its own, so a ready page does not mean the catalogues have
    // arrived. Searching before that would find no names.
    ASSERT_TRUE(test::waitUntil([&] {
      return vm.status() == "ready" && selector(vm, 0).value("status") == "ready" &&
             selector(vm, 1).value("status") == "ready" && selector(vm, 2).value("status") == "ready";
    }));
    EXPECT_FALSE(vm.filterExpanded());
    vm.toggleFilterPanel();
    EXPECT_TRUE(vm.filterExpanded());

    vm.setSearchText(FavoriteFilters::Paper, QStringLiteral("卷"));
    // Only subject s1's papers, the newest first.
    EXPECT_EQ(names(selector(vm, 1).value("matches").toList()),
              (QStringList{"2024年上半年 上午卷", "2023年上半年 上午卷"}));
    vm.setSearchText(FavoriteFilters::Chapter, QStringLiteral("章"));
    EXPECT_EQ(names(selector(vm, 0).value("matches").toList()),
              (QStringList{"第一章 计算机组成", "第二章 数据结构"}));

    // Choosing an entry also ends the search: the text typed above is gone and the chosen name
    // takes its place.
    vm.choose(FavoriteFilters::Chapter, QStringLiteral("c1"));
    EXPECT_TRUE(vm.filtered());
    EXPECT_EQ(selector(vm, 0).value("selectedName").toString(), QStringLiteral("第一章 计算机组成"));
    EXPECT_EQ(selector(vm, 0).value("searchText").toString(), QString());
    EXPECT_EQ(ids(vm), (QStringList{"q3", "q1"}));
    // Narrows the chapter result further: three cards became q3 and q1 under c1, and k1 leaves q1.
    vm.choose(FavoriteFilters::KnowledgePoint, QStringLiteral("k1"));
    EXPECT_EQ(ids(vm), QStringList{"q1"});
  }
  // The choices are still there on the next visit.
  FavoritesPageModel again(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return again.status() == "ready"; }));
  EXPECT_TRUE(again.filterExpanded());
  EXPECT_EQ(ids(again), QStringList{"q1"});
  // Either remaining choice would keep the page filtered, so both are cleared before all three
  // cards return.
  again.clearSelection(FavoriteFilters::KnowledgePoint);
  again.clearSelection(FavoriteFilters::Chapter);
  EXPECT_FALSE(again.filtered());
  EXPECT_EQ(ids(again).size(), 3);
}

// The stored choice is written before the model exists, as if left over from a visit under another
// subject. Paper px is not among the current subject's papers, so the model ends up unfiltered
// with all three cards.
TEST_F(FavoritesPageModelTest, AChoiceOfAnotherSubjectIsDropped) {
  auto filters = shared->read(favoriteFiltersProvider);
  FavoriteFilters f;
  f.ids[FavoriteFilters::Paper] = QStringLiteral("px");
  filters->set(f);
  FavoritesPageModel vm(shared, &router);
  // Waits for the papers too, because px can be told apart from a valid choice once they are
  // listed.
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && selector(vm, 1).value("status") == "ready"; }));
  EXPECT_FALSE(vm.filtered());
  EXPECT_EQ(ids(vm).size(), 3);
}

TEST_F(FavoritesPageModelTest, RemovalReportsWhatTheServerDid) {
  FavoritesPageModel vm(shared, &router);
  // Removal goes through the practice service, so its status must be ready as well as the list's.
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "ready" && vm.serviceStatus() == "ready"; }));
  QStringList messages;
  QObject::connect(&vm, &PageModel::message, [&](const QString& text) { messages << text; });

  test::waitFor(vm.removeFavoriteTask("q3"));
  // takeLast also removes the message, so a later step cannot pass on the text of an earlier one.
  // It needs a non-empty list, which the finished task provides.
  EXPECT_EQ(messages.takeLast(), QStringLiteral("已取消收藏"));
  // The finished task and the refreshed list are separate events, hence another wait for the card
  // to go.
  ASSERT_TRUE(test::waitUntil([&] { return ids(vm) == QStringList{"q6", "q1"}; }));

  // Removed meanwhile on another device: the toggle that added it back is undone.
  practice->favorites.remove("q1");
  test::waitFor(vm.removeFavoriteTask("q1"));
  EXPECT_EQ(messages.takeLast(), QStringLiteral("已取消收藏"));
  EXPECT_FALSE(practice->favorites.contains("q1"));
  ASSERT_TRUE(test::waitUntil([&] { return ids(vm) == QStringList{"q6"}; }));

  // No connection: said so, and the card stays.
  practice->offline = true;
  test::waitFor(vm.removeFavoriteTask("q6"));
  // Only the prefix is compared, as the rest is the text of the connection error.
  EXPECT_TRUE(messages.takeLast().startsWith(QStringLiteral("取消收藏失败: ")));
  EXPECT_EQ(ids(vm), QStringList{"q6"});
  EXPECT_TRUE(practice->favorites.contains("q6"));
}

TEST_F(FavoritesPageModelTest, AListThatCannotBeHadIsAnErrorAndNoFavouritesIsTheEmptyState) {
  server->on("GET", "/v1/favorites/list/s1", [](const RecordedRequest&) { return test::unavailable(); });
  FavoritesPageModel vm(shared, &router);
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "error"; }));

  practice->favorites.clear();
  // Registering the same route again replaces the failing reply, so the refresh turns the error
  // into the empty state.
  server->on("GET", "/v1/favorites/list/s1", [](const RecordedRequest&) {
    return ScriptedReply::ok(Json{{"questionIds", Json::array()}});
  });
  vm.refresh();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));

  // Without a subject there is no list to ask for: the page counts as empty and no request for s1
  // is recorded after the clear.
  subject->set(std::nullopt);
  server->clearRequests();
  ASSERT_TRUE(test::waitUntil([&] { return vm.status() == "empty"; }));
  EXPECT_EQ(server->requests("/v1/favorites/list/s1").size(), 0);
}

}  // namespace
}  // namespace pellbrook
