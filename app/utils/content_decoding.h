#pragma once

#include <QString>

namespace pellbrook {

// Question text is stored as shown (plain text, HTML, Markdown) or as Base64 of
// its UTF-8 bytes. Returns the decoded text when `text` is Base64 of readable
// text, else `text` unchanged. Never fails.
QString decodeQuestionContent(const QString& text);
// One line of plain text from HTML question content (list cards, previews).
QString questionContentToPlainText(const QString& text);
// One line of plain text from Markdown content (exam tips).
QString markdownContentToPlainText(const QString& text);

// The tests the functions above are made of; exposed for unit tests.
namespace content_decoding {
bool looksLikeBase64Candidate(const QString& s);
bool isReadableText(const QString& s);
bool shouldKeepOriginal(const QString& input, const QString& decoded);
bool looksLikePlainAsciiText(const QString& s);
bool containsCjk(const QString& s);
bool containsHtml(const QString& s);
QString normalizePlainText(const QString& s);
QString decodeHtmlEntities(const QString& s);
}  // namespace content_decoding

}  // namespace pellbrook
