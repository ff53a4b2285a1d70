#include "data/areas/mock_exam/mock_exam_paper.h"

#include <algorithm>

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

std::vector<Question> assembleMockExamPaper(std::vector<Question> subjectQuestions, MockExamRandom& random) {
  std::vector<Question> main;
  std::vector<Question> tail;
  const QSet<QString>& tailChapters = mockExamTailChapterIds();
  for (Question& q : subjectQuestions) {
    if (q.type() != ChoiceQuestion) continue;
    if (q.chapterid() && tailChapters.contains(*q.chapterid())) tail.push_back(std::move(q));
    else main.push_back(std::move(q));
  }
  if (main.size() > kMockExamMainSize) {
    std::shuffle(main.begin(), main.end(), random);
    main.resize(kMockExamMainSize);
  }
  if (!tail.empty()) {
    std::shuffle(tail.begin(), tail.end(), random);
    tail.resize(std::min(kMockExamTailSize, tail.size()));
  }
  for (Question& q : tail) main.push_back(std::move(q));
  return main;
}

}  // namespace pellbrook
