/*
 * Runs the search page's model over a real question table and key-value store: finding and folding
 * questions, the stored history, and the way from a result to practice or preview. The fixture
 * adds rows whose titles tell a right match from a wrong one. performSearch() returns something to
 * wait for, after which results, summary and history can be read together. storedHistory() reads
 * the store itself, so a test can compare what the model shows with what was kept.
 */
#include "ui/pages/search/search_page_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "data/storage/data_service_providers.h"
#include "support/question_collections_fixture.h"
#include "support/wait.h"

namespace pellbrook {
namespace {

// The collections' bank (s1 current) with titles to search: a multi-blank
// question in two rows with a plain question between them, percent and
// underscore titles, and a row of another subject.
class SearchPageModelTest : public test::QuestionCollectionsFixture {
 protected:
  void SetUp() override {
    QuestionCollectionsFixture::SetUp();
    // m1 and m2 are two blanks of one stem with d1 between them, so folding has to reach over a
    // row. pk and u2 would match "100%" and "a_b" if % and _ acted as SQL wildcards. x1 contains
    // the common search term but belongs to s2, so it must stay out of the results for s1.
    test::waitFor(questionDb->run([](SqliteConnection& c) {
      c.executeScript(QStringLiteral(R"SQL(
        INSERT INTO Question (id, title, content, type, rightanswer, chapterid, testpaperid, subjectid, orderNum) VALUES
          ('m1', '<p>数据库的(第1空)是范式</p>', '[]', 3, 'A', 'c1', 'p1', 's1', 11),
          ('d1', '<p>关系数据库的特点</p>', '[{"key":"A","content":"甲"}]', 0, 'A', 'c1', 'p1', 's1', 12),
          ('m2', '<p>数据库的(第2空)是范式</p>', '[]', 3, 'A', 'c1', 'p1', 's1', 13),
          ('d2', '分布式数据库 SQL', '[{"key":"A","content":"甲"}]', 1, 'A', 'c2', 'p2', 's1', 14),
          ('pc', '覆盖率 100% 的含义', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 'p2', 's1', 15),
          ('pk', '循环 1000 次', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 'p2', 's1', 16),
          ('u1', '标识符 a_b', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 'p2', 's1', 17),
          ('u2', '标识符 axb', '[{"key":"A","content":"甲"}]', 0, 'A', 'c2', 'p2', 's1', 18),
          ('x1', '别科的数据库', '[]', 0, 'A', 'cx', 'px', 's2', 19);
      )SQL"));
    }));
  }

  // The service comes from the same container the model is given, so both work on one store.
  std::shared_ptr<KeyValueServiceSqlite> keyValues() {
    return test::waitFor(state::awaitFuture(*shared, keyValueServiceProvider));
  }
  QString storedHistory() { return test::waitFor(keyValues()->getStrValue(search::kHistoryKey)); }

  static QStringList titles(const SearchPageModel& vm) {
    QStringList t;
    for (int row = 0; row < vm.resultCount(); ++row) t << vm.results()->title(row);
    return t;
  }
  // Writes each group as its question ids joined by a plus sign, so one comparison covers both
  // folding and order.
  static QStringList groupIds(const SearchPageModel& vm) {
    QStringList ids;
    for (const auto& group : vm.groups()) {
      QStringList members;
      for (const auto& q : group.questions) members << q.id();
      ids << members.join(QLatin1Char('+'));
    }
    return ids;
  }
};

TEST_F(SearchPageModelTest, ASearchFoldsBlanksCountsThemAndRemembersTheTerm) {
  SearchPageModel vm(shared, &router);
  EXPECT_FALSE(vm.hasSearched());
  test::waitFor(vm.performSearch(QStringLiteral("  数据库  ")));
  EXPECT_EQ(vm.text(), QStringLiteral("数据库"));
  EXPECT_TRUE(vm.hasSearched());
  EXPECT_EQ(groupIds(vm), (QStringList{"m1+m2", "d1", "d2"}));
  // The folded title loses its marker and gains the number of blanks found.
  EXPECT_EQ(titles(vm), (QStringList{"数据库的是范式（多空题，共2空）", "关系数据库的特点", "分布式数据库 SQL"}));
  // Four rows match, but the summary counts results after folding: m1 and m2 make one, d1 and d2
  // one each.
  EXPECT_EQ(vm.summary(), QStringLiteral("找到 3 个相关题目（含 1 道多空题）"));
  // The folded group shows the multi-blank label in place of one for its stored type 3.
  EXPECT_EQ(vm.results()->data(vm.results()->index(0), SearchResultListModel::TypeLabelRole).toString(),
            QStringLiteral("多空"));
  EXPECT_EQ(vm.results()->data(vm.results()->index(2), SearchResultListModel::TypeLabelRole).toString(),
            QStringLiteral("案例题"));
  EXPECT_EQ(vm.history(), QStringList{"数据库"});
  EXPECT_EQ(storedHistory(), QString::fromUtf8(R"(["数据库"])"));
  // The first argument is a result row, here d1. QColor takes the number as RGB and ignores the
  // missing alpha, so the colour is opaque.
  EXPECT_EQ(vm.highlightedTitle(1, QStringLiteral("数据库"), QColor(0xD4A017)),
            QStringLiteral("关系<b><font color=\"#d4a017\">数据库</font></b>的特点"));

  // sql highlights SQL; a term found nowhere keeps the results view.
  test::waitFor(vm.performSearch(QStringLiteral("sql")));
  // The lower-case term finds the upper-case title, and the highlight below keeps the title's own
  // letters.
  EXPECT_EQ(groupIds(vm), QStringList{"d2"});
  EXPECT_EQ(vm.summary(), QStringLiteral("找到 1 个相关题目"));
  EXPECT_EQ(vm.highlightedTitle(0, vm.text(), QColor(0xD4A017)),
            QStringLiteral("分布式数据库 <b><font color=\"#d4a017\">SQL</font></b>"));
  test::waitFor(vm.performSearch(QStringLiteral("没有这个词")));
  EXPECT_TRUE(vm.hasSearched());
  EXPECT_EQ(vm.resultCount(), 0);
  EXPECT_EQ(vm.noResultsText(), QStringLiteral("没有找到\"没有这个词\"相关的题目"));
  // A term without results is remembered as well, and the newest stands first.
  EXPECT_EQ(vm.history(), (QStringList{"没有这个词", "sql", "数据库"}));

  // Blanks only: nothing happens at all.
  test::waitFor(vm.performSearch(QStringLiteral("   ")));
  EXPECT_EQ(vm.history().size(), 3);
}

TEST_F(SearchPageModelTest, PercentAndUnderscoreAreMatchedAsTyped) {
  SearchPageModel vm(shared, &router);
  struct Case {
    const char* term;
    QStringList ids;
  };
  // Taken as a wildcard, "%" or "_" alone would match every title with a character in it; here
  // each finds the single title that contains it. The last term decodes to "0%", which occurs in
  // "100%" but not in "1000".
  for (const Case& c : {Case{"100%", {"pc"}}, Case{"%", {"pc"}}, Case{"a_b", {"u1"}}, Case{"_", {"u1"}},
                        Case{"0%25", {"pc"}}}) {
    test::waitFor(vm.performSearch(QString::fromUtf8(c.term)));
    EXPECT_EQ(groupIds(vm), c.ids) << c.term;
  }
  // An escape is decoded first: 0%25 is searched (and shown) as 0%.
  test::waitFor(vm.performSearch(QStringLiteral("0%25")));
  EXPECT_EQ(vm.text(), QStringLiteral("0%"));
}

TEST_F(SearchPageModelTest, PractisingStartsAtTheTappedResultInTheOrderShown) {
  SearchPageModel vm(shared, &router);
  test::waitFor(vm.performSearch(QStringLiteral("数据库")));
  ASSERT_EQ(groupIds(vm), (QStringList{"m1+m2", "d1", "d2"}));

  vm.practiseFrom(2);
  EXPECT_EQ(router.path(), QStringLiteral("/practice_session"));
  const QVariantMap args = router.visiblePage().arguments;
  EXPECT_EQ(args.value("title").toString(), QStringLiteral("搜索结果"));
  EXPECT_EQ(args.value("subjectId").toString(), QStringLiteral("s1"));
  // In the table d1 stands between m1 and m2. The session gets the order of the shown results
  // instead, with each group's questions side by side.
  EXPECT_EQ(args.value("questionIds").toStringList(), (QStringList{"m1", "m2", "d1", "d2"}));
  EXPECT_EQ(args.value("initialIndex").toInt(), 3);  // d2, after the two blanks of the first result

  // The practice screen's session over those arguments: the shown order, opened at d2.
  auto session = open(PracticeSessionParams::fromPageArguments(args));
  EXPECT_EQ(test::idsOf(session->state()), (QStringList{"m1", "m2", "d1", "d2"}));
  EXPECT_EQ(session->state().currentIndex, 3);
  // Back to the page below, so the preview opens from the same place as the practice did.
  router.pop();

  // A preview of one result: its first question, numbered by its place.
  vm.openResult(0);
  EXPECT_EQ(router.visiblePage().page, QStringLiteral("SingleQuestionPreviewPage"));
  EXPECT_EQ(router.visiblePage().arguments.value("questionId").toString(), QStringLiteral("m1"));
  // Row 0 is shown as number 1.
  EXPECT_EQ(router.visiblePage().arguments.value("title").toString(), QStringLiteral("搜索结果 · 第1题"));
  EXPECT_EQ(router.visiblePage().arguments.value("practiceTitle").toString(), QStringLiteral("搜索结果单题练习"));
}

TEST_F(SearchPageModelTest, WithoutASubjectNothingIsSearchedOrStored) {
  // The subject is taken away before the model is made, so the model never sees one.
  subject->set(std::nullopt);
  SearchPageModel vm(shared, &router);
  // The spy records only what is emitted after it is made, so it has to exist before the search.
  QSignalSpy messages(&vm, &SearchPageModel::message);
  test::waitFor(vm.performSearch(QStringLiteral("数据库")));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.front().front().toString(), QStringLiteral("请先选择科目"));
  EXPECT_FALSE(vm.hasSearched());
  EXPECT_TRUE(vm.history().isEmpty());
  // The comparison holds for a null and for an empty string; either way no history was written.
  EXPECT_EQ(storedHistory(), QString());
}

TEST_F(SearchPageModelTest, TheStoredHistoryIsCleanedOnLoadKeptBySearchesAndCleared) {
  // One entry for each cleaning rule: blanks around a term, an empty term, a value that is no
  // string, and a term that repeats once trimmed.
  test::waitFor(keyValues()->insertOrUpdate(search::kHistoryKey, QString::fromUtf8(R"(["  SQL  ", "", 3, "SQL", "网络"])")));
  SearchPageModel vm(shared, &router);
  test::waitFor(vm.loadHistory());
  EXPECT_EQ(vm.history(), (QStringList{"SQL", "网络"}));
  // Loading also writes the cleaned list back, so the store no longer holds the dropped entries.
  EXPECT_EQ(storedHistory(), QString::fromUtf8(R"(["SQL","网络"])"));

  // A history chip puts its term into the box and searches it; it moves to the front.
  vm.searchHistoryTerm(QStringLiteral("网络"));
  // This call gives nothing to wait for, so the test polls until the search has run and the term
  // has moved to the front.
  ASSERT_TRUE(test::waitUntil([&] { return vm.hasSearched() && vm.history().front() == "网络"; }));
  EXPECT_EQ(vm.text(), QStringLiteral("网络"));
  EXPECT_EQ(vm.history(), (QStringList{"网络", "SQL"}));

  vm.clearHistory();
  EXPECT_TRUE(vm.history().isEmpty());
  // The shown list empties at once and the store follows later. It then holds an empty array, not
  // a missing value.
  ASSERT_TRUE(test::waitUntil([&] { return storedHistory() == "[]"; }));

  // A stored text that is no array is left for the next save to replace.
  test::waitFor(keyValues()->insertOrUpdate(search::kHistoryKey, QStringLiteral("{broken")));
  SearchPageModel fresh(shared, &router);
  test::waitFor(fresh.loadHistory());
  EXPECT_TRUE(fresh.history().isEmpty());
  EXPECT_EQ(storedHistory(), QStringLiteral("{broken"));
  test::waitFor(fresh.performSearch(QStringLiteral("SQL")));
  // The failed load left an empty history, so this search saves its own term alone over the broken
  // text.
  EXPECT_EQ(storedHistory(), QString::fromUtf8(R"(["SQL"])"));
}

}  // namespace
}  // namespace pellbrook
