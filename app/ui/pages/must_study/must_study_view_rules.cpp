/*
 * Decides what the must-study pages show, using only the arguments given, so the same input gives
 * the same result. Two functions pick a card: one from the progress alone for resuming, one from
 * the snapshot for the session. The rest cover sizes by window width, cutting text into
 * highlighted runs, dropping mnemonics that only repeat the answer, and the look and words of a
 * state.
 */
#include "ui/pages/must_study/must_study_view_rules.h"

#include <QRegularExpression>

#include "data/areas/must_study/must_study_rules.h"

#include <algorithm>
#include <cmath>

namespace pellbrook {

int mustStudyMasteryPercent(qint64 masteredCount, qint64 cardCount) {
  if (cardCount <= 0) return 0;
  // Multiplies as double, so the fraction survives until rounding: 1 of 8 is 12.5 and gives 13.
  return static_cast<int>(std::round(static_cast<double>(masteredCount) * 100.0 / static_cast<double>(cardCount)));
}

std::optional<MustStudyCardState> mustStudyNextCardState(const MustStudyProgress& progress) {
  const auto& cards = progress.cards;
  // A card opened from the grid moves the current one; the learner still
  // resumes where the unlearned cards begin.
  const MustStudyCardState* firstUnlearned = nullptr;
  for (const MustStudyCardState& s : cards) {
    // The list need not be sorted: the lowest order wins, and of equal orders the first one found.
    if (s.status == MustStudyStatus::unlearned && (!firstUnlearned || s.order < firstUnlearned->order)) {
      firstUnlearned = &s;
    }
  }
  if (firstUnlearned) return *firstUnlearned;
  if (progress.nextCardId) {
    const auto named = std::find_if(cards.begin(), cards.end(),
                                    [&](const MustStudyCardState& s) { return s.cardId == *progress.nextCardId; });
    if (named != cards.end()) return *named;
  }
  const auto current = std::find_if(cards.begin(), cards.end(),
                                    [&](const MustStudyCardState& s) { return s.order == progress.currentOrder; });
  if (current != cards.end()) return *current;
  if (!cards.empty()) return cards.front();
  return std::nullopt;
}

// The result points into the given snapshot and is valid only as long as that snapshot is.
const MustStudyCard* mustStudySessionCard(const MustStudySnapshot& snapshot, const QString& cardId) {
  const auto byId = [&](const QString& id) -> const MustStudyCard* {
    if (id.isEmpty()) return nullptr;
    for (const MustStudyCard& card : snapshot.cards) {
      if (card.id == id) return &card;
    }
    return nullptr;
  };
  if (const MustStudyCard* asked = byId(cardId)) return asked;
  if (const MustStudyCard* next = byId(snapshot.progress.nextCardId.value_or(QString()))) return next;
  return snapshot.cards.empty() ? nullptr : &snapshot.cards.front();
}

QString mustStudyShownMnemonic(const QString& mnemonic, const QString& rightAnswer) {
  const QString text = mnemonic.trimmed();
  if (text.isEmpty()) return {};
  QString rest = text;
  // Longer words go first. If "答案" were removed before "正确答案", a "正确" would be left over and pass
  // for words of its own. "正确答案 B、C" leaves " B、C", which is only keys and separators and so goes
  // on to the comparison below.
  for (const char* word : {"正确答案", "参考答案", "答案", "选项", "选"}) rest.remove(QString::fromUtf8(word));
  static const QString separators = QStringLiteral(" \t,，、;；:：.。");
  for (const QChar c : rest) {
    const bool keyChar = c.unicode() < 128 && c.isLetterOrNumber();
    if (!keyChar && !separators.contains(c)) return text;  // words of its own
  }
  // A bare answer that differs from the right one is still shown.
  return normalizeMustStudyAnswer(rest) == normalizeMustStudyAnswer(rightAnswer) ? QString() : text;
}

int mustStudyGridColumns(double windowWidth) {
  // The limits are inclusive and the same as for the frame margin: 900 gives 10 columns, 899 gives
  // 8.
  if (windowWidth >= 900) return 10;
  if (windowWidth >= 600) return 8;
  return 5;
}

int mustStudyFrameMargin(double windowWidth) {
  if (windowWidth >= 900) return 32;
  if (windowWidth >= 600) return 24;
  return 16;
}

int mustStudyTitlePointSize(double windowWidth, int titleLength) {
  // At 500 wide, a title of 20 characters gets 24 points and one of 21 gets 21. A width of exactly
  // 560 is no longer compact.
  if (windowWidth < kMustStudyCompactWidth) return titleLength > 20 ? 21 : 24;
  return titleLength > 28 ? 24 : 28;
}

std::vector<MustStudyTextRun> mustStudyHighlightRuns(const QString& text, const QStringList& highlights) {
  QStringList terms;
  for (const QString& h : highlights) {
    const QString term = h.trimmed();
    // An empty term would become an empty alternative in the pattern, which matches at every
    // position.
    if (!term.isEmpty() && !terms.contains(term)) terms << term;
  }
  // Longest first, so that where terms overlap the longer one matches.
  std::stable_sort(terms.begin(), terms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  if (terms.isEmpty()) return {{text, false}};

  QStringList escaped;
  // Escaped so that signs such as "+" or "." in a term are matched literally.
  for (const QString& term : terms) escaped << QRegularExpression::escape(term);
  const QRegularExpression pattern(escaped.join(QLatin1Char('|')), QRegularExpression::CaseInsensitiveOption);
  std::vector<MustStudyTextRun> runs;
  qsizetype at = 0;
  // The plain text before a match is added first, then the match in the spelling of the text.
  // "abcd" with the terms "b" and "bc" gives "a", "bc" highlighted, "d". An empty text with terms
  // gives no runs at all.
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    if (match.capturedStart() > at) runs.push_back({text.mid(at, match.capturedStart() - at), false});
    runs.push_back({match.captured(), true});
    at = match.capturedEnd();
  }
  if (at < text.size()) runs.push_back({text.mid(at), false});
  return runs;
}

MustStudyOptionLook mustStudyOptionLook(bool submitted, bool selected, bool right) {
  // Tested first, so after submission the right option is marked even if it was not chosen; a
  // wrong one that was not chosen stays plain.
  if (submitted && right) return MustStudyOptionLook::right;
  if (submitted && selected) return MustStudyOptionLook::wrong;
  if (selected) return MustStudyOptionLook::selected;
  return MustStudyOptionLook::plain;
}

QString mustStudyStatusWord(MustStudyStatus status) {
  switch (status) {
    case MustStudyStatus::correct:
      return QStringLiteral("答对");
    case MustStudyStatus::wrong:
      return QStringLiteral("答错");
    case MustStudyStatus::mastered:
      return QStringLiteral("已掌握");
    case MustStudyStatus::unlearned:
      break;
  }
  return QStringLiteral("未学");
}

QString mustStudyCounterWord(MustStudyStatus status) {
  // Only the mastered state has a shorter word under a counter.
  return status == MustStudyStatus::mastered ? QStringLiteral("掌握") : mustStudyStatusWord(status);
}

}  // namespace pellbrook
