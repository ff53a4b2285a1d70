// The text of must-study cards as the server sends it: HTML of stems,
// options and excerpts made plain, and key-point details cut into pieces.
#include "fuzz_target.h"

#include <QString>

#include "data/areas/must_study/must_study_card_text.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(must_study_card_text)(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  const QString plain = mustStudyHtmlToText(text);
  PELLBROOK_FUZZ_CHECK(plain == plain.trimmed());
  PELLBROOK_FUZZ_CHECK(!plain.contains(QLatin1String("\n\n\n")));

  for (const auto& segment : splitMustStudyDetail(text)) {
    PELLBROOK_FUZZ_CHECK(!segment.text.isEmpty());
    PELLBROOK_FUZZ_CHECK(!segment.text.contains(QLatin1Char('\n')));
  }
  return 0;
}
