#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

#include "data/areas/past_papers/past_paper_records.h"

namespace pellbrook {

enum class PaperTypeFilter { all, comprehensive, caseStudy, thesis };
enum class PaperYearFilter { all, recent5, recent10, randomYear };

QString paperTypeFilterLabel(PaperTypeFilter filter);  // "全部", "综合知识", "案例", "论文"
QString paperYearFilterLabel(PaperYearFilter filter);  // "全部年份", "近5年", "近10年", "随机年份"

using PastPaperList = std::vector<TestPaperWithStats>;

// Whether a subject is an advanced one ("高级" in its name): only those have essay papers.
bool isAdvancedSubjectName(const QString& subjectName);
// The type filters the chip row offers, in order: "论文" only for an advanced subject.
std::vector<PaperTypeFilter> offeredPaperTypeFilters(bool advancedSubject);
// The chosen type filter when the chip row offers it, else "全部": a filter
// the user cannot see never narrows the list.
PaperTypeFilter offeredPaperTypeFilter(PaperTypeFilter chosen, bool advancedSubject);

struct ResolvedPastPaperFilters {
  PastPaperList papers;
  std::optional<int> randomYear;
};

// Pure functions: each returns a new list and leaves its input alone.
PastPaperList applyPaperTypeFilter(const PastPaperList& papers, PaperTypeFilter filter);
// Distinct years, newest first.
QList<int> collectAvailableYears(const PastPaperList& papers);
std::optional<int> pickRandomYear(const PastPaperList& papers, std::optional<int> excludeYear = std::nullopt);
PastPaperList applyPaperYearFilter(const PastPaperList& papers, PaperYearFilter filter,
                                   std::optional<int> randomYear);
// By order, then question count, both descending.
PastPaperList sortPastPapers(const PastPaperList& papers);
ResolvedPastPaperFilters resolvePastPaperFilters(const PastPaperList& papers, std::optional<int> currentRandomYear,
                                                 PaperTypeFilter typeFilter, PaperYearFilter yearFilter);

}  // namespace pellbrook
