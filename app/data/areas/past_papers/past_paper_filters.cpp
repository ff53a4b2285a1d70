/*
 * Narrows and orders a list of past papers by type and year. resolvePastPaperFilters runs the
 * whole chain: the type filter, the years left among those papers, a random year when one is asked
 * for, the year filter and the sort. Apart from the random draw, a result depends on the arguments
 * alone.
 */
#include "data/areas/past_papers/past_paper_filters.h"

#include <QRandomGenerator>

#include <algorithm>

namespace pellbrook {

QString paperTypeFilterLabel(PaperTypeFilter filter) {
  switch (filter) {
    case PaperTypeFilter::all: return QStringLiteral("全部");
    case PaperTypeFilter::comprehensive: return QStringLiteral("综合知识");
    case PaperTypeFilter::caseStudy: return QStringLiteral("案例");
    case PaperTypeFilter::thesis: return QStringLiteral("论文");
  }
  return {};
}

QString paperYearFilterLabel(PaperYearFilter filter) {
  switch (filter) {
    case PaperYearFilter::all: return QStringLiteral("全部年份");
    case PaperYearFilter::recent5: return QStringLiteral("近5年");
    case PaperYearFilter::recent10: return QStringLiteral("近10年");
    case PaperYearFilter::randomYear: return QStringLiteral("随机年份");
  }
  return {};
}

bool isAdvancedSubjectName(const QString& subjectName) { return subjectName.contains(QStringLiteral("高级")); }

std::vector<PaperTypeFilter> offeredPaperTypeFilters(bool advancedSubject) {
  std::vector<PaperTypeFilter> filters{PaperTypeFilter::all, PaperTypeFilter::comprehensive,
                                       PaperTypeFilter::caseStudy};
  if (advancedSubject) filters.push_back(PaperTypeFilter::thesis);
  return filters;
}

PaperTypeFilter offeredPaperTypeFilter(PaperTypeFilter chosen, bool advancedSubject) {
  const auto offered = offeredPaperTypeFilters(advancedSubject);
  // With thesis chosen, a change to a subject that is not advanced gives all, since the offered
  // list then ends at caseStudy.
  return std::find(offered.begin(), offered.end(), chosen) != offered.end() ? chosen : PaperTypeFilter::all;
}

PastPaperList applyPaperTypeFilter(const PastPaperList& papers, PaperTypeFilter filter) {
  if (filter == PaperTypeFilter::all) return papers;
  // The chip's label is also the text looked for in the name, so rewording a label changes which
  // papers match. A paper with no type word in its name appears under all only.
  const QString needle = paperTypeFilterLabel(filter);
  PastPaperList kept;
  std::copy_if(papers.begin(), papers.end(), std::back_inserter(kept),
               [&needle](const TestPaperWithStats& paper) { return paper.name.contains(needle); });
  return kept;
}

QList<int> collectAvailableYears(const PastPaperList& papers) {
  QList<int> years;
  for (const auto& paper : papers) {
    if (paper.year && !years.contains(*paper.year)) years.append(*paper.year);
  }
  std::sort(years.begin(), years.end(), std::greater<>());
  return years;
}

std::optional<int> pickRandomYear(const PastPaperList& papers, std::optional<int> excludeYear) {
  QList<int> years = collectAvailableYears(papers);
  if (years.isEmpty()) return std::nullopt;
  // The excluded year goes only when another is left: from 2023 and 2022 with 2023 excluded the
  // draw must give 2022, while 2023 alone is given again.
  if (years.size() >= 2 && excludeYear) {
    QList<int> others = years;
    others.removeAll(*excludeYear);
    if (!others.isEmpty()) years = others;
  }
  return years.at(static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<int>(years.size()))));
}

PastPaperList applyPaperYearFilter(const PastPaperList& papers, PaperYearFilter filter,
                                   std::optional<int> randomYear) {
  const QList<int> years = collectAvailableYears(papers);
  // Without a single known year there is nothing to measure against, and the papers come back
  // unfiltered, even under randomYear.
  if (filter == PaperYearFilter::all || papers.empty() || years.isEmpty()) return papers;
  // The newest year among the given papers, not the calendar's.
  const int latest = years.front();
  const auto keep = [&](auto predicate) {
    PastPaperList kept;
    std::copy_if(papers.begin(), papers.end(), std::back_inserter(kept), predicate);
    return kept;
  };
  switch (filter) {
    case PaperYearFilter::recent5:
      // The latest year counts as one of the five: with 2024 the limit is 2020. A paper without a
      // year counts as 0 and falls below it.
      return keep([latest](const TestPaperWithStats& p) { return p.year.value_or(0) >= latest - 4; });
    case PaperYearFilter::recent10:
      return keep([latest](const TestPaperWithStats& p) { return p.year.value_or(0) >= latest - 9; });
    case PaperYearFilter::randomYear:
      if (!randomYear) return {};
      return keep([randomYear](const TestPaperWithStats& p) { return p.year == randomYear; });
    case PaperYearFilter::all: break;
  }
  return papers;
}

PastPaperList sortPastPapers(const PastPaperList& papers) {
  PastPaperList sorted = papers;
  // Stable, so papers equal in order and count stay as they came.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TestPaperWithStats& a, const TestPaperWithStats& b) {
    if (a.order != b.order) return a.order > b.order;
    return a.count > b.count;
  });
  return sorted;
}

ResolvedPastPaperFilters resolvePastPaperFilters(const PastPaperList& papers, std::optional<int> currentRandomYear,
                                                 PaperTypeFilter typeFilter, PaperYearFilter yearFilter) {
  const PastPaperList typed = applyPaperTypeFilter(papers, typeFilter);
  const QList<int> years = collectAvailableYears(typed);
  std::optional<int> randomYear;
  if (yearFilter == PaperYearFilter::randomYear && !years.isEmpty()) {
    // The current year is kept while a paper of the chosen type still has it, so filtering again
    // does not change the page at random. Under the other year filters the result carries no year,
    // which ends the former pick.
    randomYear = currentRandomYear && years.contains(*currentRandomYear) ? currentRandomYear : pickRandomYear(typed);
  }
  return {sortPastPapers(applyPaperYearFilter(typed, yearFilter, randomYear)), randomYear};
}

}  // namespace pellbrook
