#pragma once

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

// The random source of a paper: one per paper, both shuffles draw from it.
using MockExamRandom = std::mt19937_64;

// A new paper from the subject's questions in row order: choice questions
// only; the main part (every chapter outside the tail set, an empty chapter
// id included) is kept whole in row order up to kMockExamMainSize, else
// shuffled and cut; the tail part follows, shuffled and cut to kMockExamTailSize.
std::vector<Question> assembleMockExamPaper(std::vector<Question> subjectQuestions, MockExamRandom& random);

}  // namespace pellbrook
