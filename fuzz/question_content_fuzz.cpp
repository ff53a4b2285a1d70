// Question content as the question bank and the update deliver it: the HTML
// segmenter of the question page, the content decoders (Base64 of UTF-8,
// HTML and Markdown to plain text), the enciphered analyses and the options
// JSON of a choice question.
#include "fuzz_target.h"

#include "data/storage/question_bank/answer_service_sqlite.h"
#include "ui/widgets/common/question_html_extensions.h"
#include "utils/content_decoding.h"
#include "utils/crypto_utils.h"
#include "utils/log_utils.h"

using namespace pellbrook;

PELLBROOK_FUZZ_TARGET(question_content)(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    LogUtils::setSinkForTesting([](const QString&) {});
    return true;
  }();
  (void)quiet;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);

  const QString decoded = decodeQuestionContent(text);
  for (const QString& html : {text, decoded}) {
    for (const QuestionHtmlSegment& segment : segmentQuestionHtml(html, buildQuestionHtmlExtensions())) {
      // A text piece is shown as rich text, an image needs a source.
      PELLBROOK_FUZZ_CHECK(segment.kind == QuestionHtmlSegment::Kind::Text || !segment.source.isEmpty());
      if (segment.declaredAspectRatio) {
        PELLBROOK_FUZZ_CHECK(*segment.declaredAspectRatio >= 0.05 && *segment.declaredAspectRatio <= 20);
      }
    }
  }
  (void)questionContentToPlainText(text);
  (void)markdownContentToPlainText(text);
  (void)CryptoUtils::decryptParse(text);
  (void)question_html::parseCssAspectRatio(text);
  (void)question_html::parsePixelDimension(text);
  const auto answers = AnswerServiceSqlite::parseAnswersUtf8(bytes, QStringLiteral("AB"), QStringLiteral("q1"));
  for (const Answer& answer : answers) PELLBROOK_FUZZ_CHECK(!answer.key.isEmpty());
  return 0;
}
