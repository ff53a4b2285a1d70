/*
 * Draws a mock exam paper and works out the order a question's options are shown in.
 * assembleMockExamPaper sorts the choice questions into chapters and a tail, asks chapterShares
 * how many each chapter gives, then shuffles and cuts each group. Its shuffles share the caller's
 * one random source, so moving one of them changes the paper a given seed yields.
 * mockExamOptionOrder stands apart and depends on nothing but its count and seed.
 */
#include "data/areas/mock_exam/mock_exam_paper.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace pellbrook {

const QSet<QString>& mockExamTailChapterIds() {
  static const QSet<QString> ids{
      QStringLiteral("22"),  QStringLiteral("223"), QStringLiteral("gx25"), QStringLiteral("c13"),
      QStringLiteral("i11"), QStringLiteral("62"),  QStringLiteral("f20"),  QStringLiteral("k27"),
      QStringLiteral("d25"), QStringLiteral("j26"), QStringLiteral("g12"),  QStringLiteral("e17"),
      QStringLiteral("h15"), QStringLiteral("m12"), QStringLiteral("o13"),  QStringLiteral("l12"),
      QStringLiteral("n9"),  QStringLiteral("a22"), QStringLiteral("b9"),   QStringLiteral("269"),
      QStringLiteral("2691")};
  return ids;
}

std::vector<std::size_t> chapterShares(const std::vector<std::size_t>& counts, std::size_t size,
                                       const std::vector<std::size_t>& tieOrder) {
  const std::size_t pool = std::accumulate(counts.begin(), counts.end(), std::size_t{0});
  std::vector<std::size_t> shares(counts.size(), 0);
  if (pool == 0) return shares;
  // Past this point size is below the pool, so no floor can exceed its chapter's count.
  if (size >= pool) return counts;
  std::size_t given = 0;
  // Remainders as exact fractions of `pool`: size × count mod pool.
  std::vector<std::size_t> remainders(counts.size(), 0);
  for (std::size_t c = 0; c < counts.size(); ++c) {
    // Counts {5, 3, 2} and size 4 give floors 2, 1, 0 with remainders 0, 2, 8; the one place left
    // goes to the third chapter: {2, 1, 1}.
    shares[c] = size * counts[c] / pool;
    remainders[c] = size * counts[c] % pool;
    given += shares[c];
  }
  std::vector<std::size_t> order = tieOrder;
  // Stable, so chapters with equal remainders stay in tieOrder.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
  // One pass is enough: fewer places are left than there are chapters with a remainder.
  for (std::size_t i = 0; given < size && i < order.size(); ++i) {
    const std::size_t c = order[i];
    if (shares[c] < counts[c]) {
      ++shares[c];
      ++given;
    }
  }
  return shares;
}

std::vector<Question> assembleMockExamPaper(std::vector<Question> subjectQuestions, MockExamRandom& random) {
  // The main part by chapter, chapters in the order they first appear.
  std::vector<std::vector<Question>> chapters;
  QHash<QString, std::size_t> chapterOf;
  std::vector<Question> tail;
  const QSet<QString>& tailChapters = mockExamTailChapterIds();
  for (Question& q : subjectQuestions) {
    if (q.type() != ChoiceQuestion) continue;
    const QString chapter = q.chapterid().value_or(QString());
    if (tailChapters.contains(chapter)) {
      tail.push_back(std::move(q));
      continue;
    }
    auto found = chapterOf.constFind(chapter);
    if (found == chapterOf.constEnd()) {
      // The index is taken before the group is added, so it points at the new one.
      found = chapterOf.insert(chapter, chapters.size());
      chapters.emplace_back();
    }
    chapters[*found].push_back(std::move(q));
  }

  std::vector<std::size_t> counts;
  for (const auto& chapter : chapters) counts.push_back(chapter.size());
  std::vector<std::size_t> tieOrder(chapters.size());
  std::iota(tieOrder.begin(), tieOrder.end(), std::size_t{0});
  std::shuffle(tieOrder.begin(), tieOrder.end(), random);
  // No share exceeds its chapter's size, which keeps chapter[i] below in range.
  const std::vector<std::size_t> shares = chapterShares(counts, kMockExamMainSize, tieOrder);

  std::vector<Question> paper;
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    std::vector<Question>& chapter = chapters[c];
    std::shuffle(chapter.begin(), chapter.end(), random);
    for (std::size_t i = 0; i < shares[c]; ++i) paper.push_back(std::move(chapter[i]));
  }
  if (!tail.empty()) {
    std::shuffle(tail.begin(), tail.end(), random);
    tail.resize(std::min(kMockExamTailSize, tail.size()));
  }
  for (Question& q : tail) paper.push_back(std::move(q));
  return paper;
}

QList<int> mockExamOptionOrder(int count, quint32 seed) {
  QList<int> order;
  for (int i = 0; i < count; ++i) order << i;
  if (seed == 0) return order;
  // Fisher–Yates over mt19937, whose output the standard fixes (unlike
  // std::shuffle and the distributions, which differ between libraries).
  std::mt19937 source(seed);
  // A kept exam stores the seed and not the order, so any change to these draws would reorder the
  // options of exams already under way.
  for (int i = count - 1; i > 0; --i) {
    const int j = static_cast<int>(source() % static_cast<quint32>(i + 1));
    order.swapItemsAt(i, j);
  }
  return order;
}

}  // namespace pellbrook
