#pragma once

namespace pellbrook {

namespace state {
class Container;
}

// Makes every figure that counts the user's answers fresh once answers have
// changed (a practice set was left): the home figures, the wrong-answer book,
// the chapter and knowledge-point statistics of every subject, the practice
// history and the past papers. What is on screen is fetched again at once,
// the rest at its next read.
void invalidateAnswerFigures(state::Container& container);

}  // namespace pellbrook
