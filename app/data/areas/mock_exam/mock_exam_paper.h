#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <random>
#include <vector>

#include "data/models/question_bank_models.h"

namespace pellbrook {

// The chapters whose questions close a new paper (at most kMockExamTailSize of them).
const QSet<QString>& mockExamTailChapterIds();

inline constexpr std::size_t kMockExamMainSize = 70;
inline constexpr std::size_t kMockExamTailSize = 5;

// The random source of a paper: one per paper, every draw and shuffle takes from it.
using MockExamRandom = std::mt19937_64;

// A new paper from the subject's questions in row order: choice questions
// only. The main part (every chapter outside the tail set, questions without
// a chapter as one chapter of their own) holds up to kMockExamMainSize
// questions, each chapter's count in proportion to its share of the main
// part (largest remainders round it out); a chapter's questions are drawn at
// random and shuffled, and the chapters follow each other in the order they
// first appear. The tail part follows, shuffled and cut to kMockExamTailSize.
std::vector<Question> assembleMockExamPaper(std::vector<Question> subjectQuestions, MockExamRandom& random);

// How many questions each chapter gives to a draw of `size` from chapters of
// `counts` questions: in proportion, floors first, then one more to the
// largest remainders (ties in `tieOrder`, a permutation of the chapters).
std::vector<std::size_t> chapterShares(const std::vector<std::size_t>& counts, std::size_t size,
                                       const std::vector<std::size_t>& tieOrder);

// The order a question's `count` options are shown in, as positions in their
// stored order: a permutation fixed by `seed` (0: stored order), the same in
// every run and build, so a kept exam shows its options as they were.
QList<int> mockExamOptionOrder(int count, quint32 seed);

}  // namespace pellbrook
