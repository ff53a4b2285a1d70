/*
 * Checks how past papers are read from server data and narrowed down for display. Reading cleans
 * up names and finds a year and a type tag; the filters then work on lists by year window, by type
 * or by a randomly drawn year, and resolving combines them while deciding whether the drawn year
 * can stay. The filters return new lists and leave their input alone.
 */
#include "data/areas/past_papers/past_paper_filters.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/json/json.h"

namespace pellbrook {
namespace {

// typeTag is left unset, so in the tests using these papers a type can be recognised only from the
// text of the name.
TestPaperWithStats paper(const QString& name, std::optional<int> year, qint64 order = 0, qint64 count = 10) {
  TestPaperWithStats p;
  p.id = name;
  p.name = name;
  p.displayName = name;
  p.year = year;
  p.order = order;
  p.count = count;
  return p;
}

QList<std::optional<int>> yearsOf(const PastPaperList& papers) {
  QList<std::optional<int>> years;
  for (const auto& p : papers) years << p.year;
  return years;
}

TEST(TestPaperWithStatsTest, NamesNormaliseAndYearsAreFound) {
  const std::vector<std::pair<QString, QString>> names = {
      {"2023年 上半年 综合知识（数据源2不一定准）", "2023年上半年综合知识"},
      {"2023年上半年\u3000综合知识 数据源12不一定准", "2023年上半年综合知识"},
      {"（案例）  分析", "(案例)分析"},
      {"数据源x不一定准", "数据源x不一定准"},
  };
  for (const auto& [raw, normal] : names) EXPECT_EQ(TestPaperWithStats::normalizeName(raw), normal) << raw.toStdString();

  // A year must stand alone as four digits, so 20231 gives none, and 1999 is not accepted either.
  // A range gives its first year.
  const std::vector<std::pair<QString, std::optional<int>>> years = {
      {"2023年上半年", 2023}, {"上午题 2019", 2019}, {"编号20231", std::nullopt}, {"1999年", std::nullopt},
      {"2016-2017", 2016},
  };
  for (const auto& [name, year] : years) {
    EXPECT_EQ(TestPaperWithStats::extractYearFromName(name), year) << name.toStdString();
  }
}

TEST(TestPaperWithStatsTest, ServerElementsAreReadStrictly) {
  const auto p = TestPaperWithStats::fromJson(
      Json{{"id", "p1"}, {"name", "2021年 案例分析"}, {"year", "2020"}, {"count", 75}, {"accuracy", 80}});
  EXPECT_EQ(p.year, 2020) << "a year given as text wins over the name";
  EXPECT_EQ(p.typeTag, QStringLiteral("案例"));
  EXPECT_DOUBLE_EQ(p.accuracy, 80.0);
  // A year that cannot be read falls back to the name. The id and count are stricter: a value of
  // the wrong JSON type throws, even "5" for a count.
  EXPECT_EQ(TestPaperWithStats::fromJson(Json{{"name", "2018年论文"}, {"year", "n/a"}}).year, 2018);
  EXPECT_THROW(TestPaperWithStats::fromJson(Json{{"id", 5}}), std::invalid_argument);
  EXPECT_THROW(TestPaperWithStats::fromJson(Json{{"count", "5"}}), std::invalid_argument);
}

TEST(PastPaperFiltersTest, YearWindowsCountBackFromTheNewestPaper) {
  PastPaperList papers;
  for (int y = 2016; y <= 2024; ++y) papers.push_back(paper(QString::number(y), y));
  papers.push_back(paper(QStringLiteral("undated"), std::nullopt));

  // The newest year is 2024, so five years reach back to 2020 and give 5 papers. Ten years would
  // reach 2015, which takes in all nine dated ones.
  EXPECT_EQ(applyPaperYearFilter(papers, PaperYearFilter::recent5, std::nullopt).size(), 5u);
  EXPECT_EQ(applyPaperYearFilter(papers, PaperYearFilter::recent10, std::nullopt).size(), 9u)
      << "a paper without a year is dropped by the windows";
  EXPECT_EQ(applyPaperYearFilter(papers, PaperYearFilter::all, std::nullopt).size(), 10u);
  EXPECT_EQ(yearsOf(applyPaperYearFilter(papers, PaperYearFilter::randomYear, 2018)), (QList<std::optional<int>>{2018}));
  EXPECT_TRUE(applyPaperYearFilter(papers, PaperYearFilter::randomYear, std::nullopt).empty());

  // With no year on any paper there is nothing to count back from, so the window keeps both.
  // Resolving a random year does the same, whereas the plain filter above returns nothing when no
  // year is given.
  const PastPaperList undated = {paper("a", std::nullopt), paper("b", std::nullopt)};
  EXPECT_EQ(applyPaperYearFilter(undated, PaperYearFilter::recent5, std::nullopt).size(), 2u);
  const auto resolved = resolvePastPaperFilters(undated, std::nullopt, PaperTypeFilter::all, PaperYearFilter::randomYear);
  EXPECT_EQ(resolved.randomYear, std::nullopt);
  EXPECT_EQ(resolved.papers.size(), 2u);
}

TEST(PastPaperFiltersTest, RandomYearRerollsToAnotherYearAndKeepsASingleOne) {
  const PastPaperList single = {paper("a", 2020), paper("b", 2020)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pickRandomYear(single, 2020), 2020);
  const PastPaperList several = {paper("a", 2020), paper("b", 2021), paper("c", 2022)};
  std::set<int> drawn;
  // The draw is random, so it is repeated until missing a year is practically impossible: if 2020
  // and 2022 are equally likely, 60 draws all giving the same one has a chance of 2 in 2^60.
  for (int i = 0; i < 60; ++i) {
    const auto year = pickRandomYear(several, 2021);
    ASSERT_TRUE(year);
    EXPECT_NE(*year, 2021);
    drawn.insert(*year);
  }
  EXPECT_EQ(drawn, (std::set<int>{2020, 2022}));
}

TEST(PastPaperFiltersTest, TypeFilterKeepsTheRandomYearWhileItStillHasPapers) {
  const PastPaperList papers = {paper("2020 综合知识", 2020), paper("2020 论文", 2020), paper("2019 论文", 2019),
                                paper("2022 综合知识", 2022)};
  auto resolved = resolvePastPaperFilters(papers, 2020, PaperTypeFilter::thesis, PaperYearFilter::randomYear);
  EXPECT_EQ(resolved.randomYear, 2020);
  ASSERT_EQ(resolved.papers.size(), 1u);
  EXPECT_EQ(resolved.papers[0].name, QStringLiteral("2020 论文"));

  // 2022 has only a comprehensive paper, so it cannot stay once theses are chosen. A new year is
  // drawn from 2019 and 2020.
  resolved = resolvePastPaperFilters(papers, 2022, PaperTypeFilter::thesis, PaperYearFilter::randomYear);
  ASSERT_TRUE(resolved.randomYear);
  EXPECT_TRUE(*resolved.randomYear == 2020 || *resolved.randomYear == 2019) << "drawn among the thesis years";
}

TEST(PastPaperFiltersTest, SortIsByOrderThenCountAndInputsStayUnchanged) {
  const PastPaperList papers = {paper("low", 1, 1, 50), paper("high-small", 1, 5, 10), paper("high-big", 1, 5, 40)};
  // Both sorts run downwards: order 5 comes before order 1 despite the latter's count of 50, and
  // within order 5 a count of 40 comes before 10.
  const auto sorted = sortPastPapers(papers);
  EXPECT_EQ(sorted[0].name, QStringLiteral("high-big"));
  EXPECT_EQ(sorted[1].name, QStringLiteral("high-small"));
  EXPECT_EQ(sorted[2].name, QStringLiteral("low"));
  EXPECT_EQ(papers[0].name, QStringLiteral("low"));
  EXPECT_EQ(applyPaperTypeFilter(papers, PaperTypeFilter::caseStudy).size(), 0u);
}

TEST(PastPaperFiltersTest, TheChipRowOffersThesisOnlyForAdvancedSubjectsAndAHiddenChoiceIsAll) {
  EXPECT_EQ(offeredPaperTypeFilters(false), (std::vector<PaperTypeFilter>{
                                                PaperTypeFilter::all, PaperTypeFilter::comprehensive,
                                                PaperTypeFilter::caseStudy}));
  EXPECT_EQ(offeredPaperTypeFilters(true).back(), PaperTypeFilter::thesis);
  struct Case {
    PaperTypeFilter chosen;
    bool advanced;
    PaperTypeFilter offered;
  };
  // Only a thesis choice on a subject that is not advanced changes, to all; the other choices pass
  // through.
  const std::vector<Case> cases = {
      {PaperTypeFilter::thesis, false, PaperTypeFilter::all},
      {PaperTypeFilter::thesis, true, PaperTypeFilter::thesis},
      {PaperTypeFilter::caseStudy, false, PaperTypeFilter::caseStudy},
      {PaperTypeFilter::comprehensive, true, PaperTypeFilter::comprehensive},
      {PaperTypeFilter::all, false, PaperTypeFilter::all},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offeredPaperTypeFilter(c.chosen, c.advanced), c.offered)
        << paperTypeFilterLabel(c.chosen).toStdString() << (c.advanced ? " advanced" : "");
  }
  EXPECT_TRUE(isAdvancedSubjectName(QStringLiteral("高级 系统架构设计师")));
  EXPECT_FALSE(isAdvancedSubjectName(QStringLiteral("中级 软件设计师")));
}

}  // namespace
}  // namespace pellbrook
