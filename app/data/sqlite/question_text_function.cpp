/*
 * Implements the SQL function that decodes stored question text, and registers it on a connection.
 * Each call first scans the bytes to rule out text that cannot be encoded; only what remains is
 * turned into a QString and decoded. Values that need no change are handed back as the original
 * SQL value.
 */
#include "data/sqlite/question_text_function.h"

#include <QChar>
#include <QString>

#include <sqlite3.h>

#include "utils/content_decoding.h"
#include "utils/utf8_text.h"

namespace pellbrook {
namespace {

bool isBase64Byte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Joins the payload bits of one multi-byte sequence, which must be well formed and 2 to 4 bytes
// long. E3 80 80 gives 3 << 12, which is U+3000.
char32_t codePointAt(const unsigned char* p, int length) {
  switch (length) {
    case 2: return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3: return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default: return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  }
}

// The decoder's own first test on the UTF-8 bytes, without making a QString:
// only Base64 letters and blanks may be decoded. Almost every title has a
// character that settles it at once.
bool mayBeEncoded(const char* text, int size) {
  const char* at = text;
  const char* const end = text + size;
  while (at != end) {
    const auto c = static_cast<unsigned char>(*at);
    if (c < 0x80) {
      if (!isBase64Byte(c) && !QChar::isSpace(c)) return false;
      ++at;
      continue;
    }
    const int length = utf8::sequenceLength(at, end);
    if (length == 0) return true;  // malformed: left to the decoder
    // Beyond ASCII only whitespace, such as U+3000, leaves the question open.
    if (!QChar::isSpace(codePointAt(reinterpret_cast<const unsigned char*>(at), length))) return false;
    at += length;
  }
  return true;
}

void questionText(sqlite3_context* context, int, sqlite3_value** arguments) {
  sqlite3_value* value = arguments[0];
  if (sqlite3_value_type(value) != SQLITE_TEXT) {
    sqlite3_result_value(context, value);
    return;
  }
  // The text is fetched before its size, since fetching may convert the value's encoding and
  // change the byte count.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int size = sqlite3_value_bytes(value);
  if (!text || !mayBeEncoded(text, size)) {
    sqlite3_result_value(context, value);
    return;
  }
  const QString stored = QString::fromUtf8(text, size);
  const QString decoded = decodeQuestionContent(stored);
  if (decoded == stored) {
    sqlite3_result_value(context, value);
    return;
  }
  const QByteArray utf8 = decoded.toUtf8();
  // utf8 dies with this call, so SQLITE_TRANSIENT makes SQLite take its own copy.
  sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

void addQuestionTextFunction(sqlite3* db) {
  // SQLITE_INNOCUOUS lets triggers and views call the function even with trusted_schema off;
  // SQLITE_DETERMINISTIC also permits it in index expressions.
  sqlite3_create_function_v2(db, kQuestionTextFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                             nullptr, questionText, nullptr, nullptr, nullptr);
}

}  // namespace pellbrook
