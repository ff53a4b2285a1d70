/*
 * Turns the options column of a question row into Answer lists, either from text already in hand
 * or by querying the Question table through db_. The parse entry points and both queries end in
 * one decoder, which first undoes the stored encoding where the bytes could carry it, then tries a
 * flat reader for the common shape, and hands whatever that reader declines to the general JSON
 * parser. An answer counts as right when its key occurs in the question's rightanswer text.
 * Content that fails to decode yields an empty list and a console line instead of an exception, so
 * one bad question does not break a batch.
 */
#include "data/storage/question_bank/answer_service_sqlite.h"

#include <array>
#include <cstring>

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "core/json/json_input.h"
#include "data/models/row_reader.h"
#include "data/storage/console_print.h"
#include "data/storage/question_bank/question_service_sqlite.h"
#include "data/sqlite/sqlite_database.h"
#include "utils/content_decoding.h"
#include "utils/utf8_text.h"

namespace pellbrook {
namespace {

// An absent value becomes an empty text, which the caller treats as no key and drops.
QString jsonText(const Json& object, const char* key) { return lenientText(object, key).value_or(QString()); }

// False when a byte rules Base64 out (anything but its alphabet and blanks).
bool mayBeBase64(QByteArrayView bytes) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // A necessary test only: "abcd" passes although it may be ordinary text, while a JSON list
    // fails at its "[" and skips the decoding step.
    const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
    // Non-ASCII bytes may be Unicode blanks: leave those to the full check.
    if (!base64 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c < 0x80) return false;
  }
  return true;
}

// Option keys are mostly one capital letter: one shared text each.
QString optionKey(QByteArrayView bytes) {
  // Built once on first use; later calls hand out copies that share the same character data, so a
  // long list of questions allocates no new text for its keys.
  static const std::array<QString, 26> letters = [] {
    std::array<QString, 26> made;
    for (int i = 0; i < 26; ++i) made[size_t(i)] = QString(QChar(u'A' + i));
    return made;
  }();
  // "B" gives index 1. Longer keys, lower case and the empty key are converted normally.
  if (bytes.size() == 1 && bytes[0] >= 'A' && bytes[0] <= 'Z') return letters[size_t(bytes[0] - 'A')];
  return utf8::toQString(bytes);
}

// Reads the stored shape of options, a JSON list of objects whose values are
// texts or null, straight into Answers. Gives none for anything else (other
// value types, broken JSON): the full parser then decides, and words the error.
class PlainOptionsReader {
 public:
  // Only pointers are kept, so the bytes must outlive the reader.
  explicit PlainOptionsReader(QByteArrayView json) : p_(json.data()), end_(json.data() + json.size()) {}

  // Moves one cursor forward and never backs up. After a nullopt the cursor may stand anywhere, so
  // the caller has to begin again from the original bytes, not from where this stopped. A trailing
  // comma, as in "[{...},]", fails because another "{" must follow it.
  std::optional<std::vector<Answer>> read(const QString& rightanswer) {
    std::vector<Answer> answers;
    answers.reserve(4);
    if (!consume('[')) return std::nullopt;
    if (consume(']')) return finish(std::move(answers));
    do {
      if (!consume('{')) return std::nullopt;
      QString key;
      QString content;
      if (!consume('}')) {
        do {
          std::string name;
          if (!string(&name) || !consume(':')) return std::nullopt;
          // Other names get a null target: their value must still be a text or null, but it is
          // dropped. If a name repeats within one object, the last value wins.
          QString* target = name == "key" ? &key : name == "content" ? &content : nullptr;
          if (!value(target, target == &key)) return std::nullopt;
        } while (consume(','));
        if (!consume('}')) return std::nullopt;
      }
      // A missing, null or empty key drops the option. The general path in decodeStoredOptions
      // applies the same rule; change both together, or the result will depend on which parser
      // ran.
      if (!key.isEmpty()) {
        // A substring test: with rightanswer "AC", keys "A" and "C" get 1 and "B" gets 0. It has
        // to run before key is moved from on the next line.
        const qint64 right = rightanswer.contains(key) ? 1 : 0;
        answers.push_back(Answer{std::move(key), std::move(content), right});
      }
    } while (consume(','));
    if (!consume(']')) return std::nullopt;
    return finish(std::move(answers));
  }

 private:
  std::optional<std::vector<Answer>> finish(std::vector<Answer> answers) {
    // Only blanks may follow the closing bracket; anything else leaves the text to the full
    // parser.
    skipBlanks();
    if (p_ != end_) return std::nullopt;
    return answers;
  }

  void skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool consume(char c) {
    skipBlanks();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  // A text or null into `target` (skipped when null); anything else fails.
  bool value(QString* target, bool isKey) {
    skipBlanks();
    // Matches the four letters alone. In "nullx" the "x" is left over and fails the caller's next
    // consume().
    if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
      p_ += 4;
      if (target) *target = QString();
      return true;
    }
    if (!target) return string(nullptr);
    std::string unescaped;
    QByteArrayView plain;
    if (!string(&unescaped, &plain)) return false;
    // A null data pointer in plain means the string had escapes and its text is in unescaped. An
    // empty string without escapes still has a non-null pointer, so it is not mistaken for that
    // case.
    const QByteArrayView bytes = plain.data() ? plain : QByteArrayView(unescaped.data(), qsizetype(unescaped.size()));
    *target = isKey ? optionKey(bytes) : utf8::toQString(bytes);
    return true;
  }

  // Past the bytes of a string that need no unescaping: false on a malformed
  // UTF-8 sequence, which the JSON parser refuses too.
  bool skipPlain() {
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      // Stops on the byte without consuming it. True also covers reaching the end, so callers must
      // check p_ against end_ before reading.
      if (c == '"' || c == '\\' || c < 0x20) return true;
      if (c < 0x80) {
        ++p_;
        continue;
      }
      // 0xE0 and 0xED are left out because their second byte has a narrower range (overlong forms
      // and surrogates); they take the full check below.
      if (c >= 0xE1 && c <= 0xEF && c != 0xED && end_ - p_ >= 3 && (p_[1] & 0xC0) == 0x80 && (p_[2] & 0xC0) == 0x80) {
        p_ += 3;  // the common three-byte form, well formed by construction
        continue;
      }
      const int length = utf8::sequenceLength(p_, end_);
      if (length == 0) return false;
      p_ += length;
    }
    return true;
  }

  // A JSON string. Without escapes `plain` views it in place; with escapes the
  // UTF-8 text goes to `out`. Lone surrogates, raw control characters and
  // malformed UTF-8 fail.
  bool string(std::string* out, QByteArrayView* plain = nullptr) {
    skipBlanks();
    if (p_ >= end_ || *p_ != '"') return false;
    const char* start = ++p_;
    if (!skipPlain()) return false;
    if (p_ >= end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
    if (*p_ == '"') {
      if (plain) {
        *plain = QByteArrayView(start, p_ - start);
      } else if (out) {
        out->assign(start, size_t(p_ - start));
      }
      ++p_;
      return true;
    }
    // The first escape ends the in-place view: the prefix read so far is copied, then plain runs
    // and decoded escapes are appended in turn. plain stays untouched here, which is how value()
    // knows to use out.
    std::string text(start, size_t(p_ - start));
    while (p_ < end_) {
      const char* run = p_;
      if (!skipPlain()) return false;
      text.append(run, size_t(p_ - run));
      if (p_ >= end_) break;
      const char c = *p_++;
      if (c == '"') {
        if (out) *out = std::move(text);
        return true;
      }
      if (c != '\\') return false;  // a raw control character
      if (p_ >= end_) return false;
      switch (*p_++) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case '/': text += '/'; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
          char32_t cp = 0;
          if (!hex4(&cp)) return false;
          // A low surrogate may only come second in a pair.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(text, cp);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  // Reads exactly four hex digits in either case, most significant first: "00e9" gives 0xE9. cp is
  // written only on success.
  bool hex4(char32_t* cp) {
    if (end_ - p_ < 4) return false;
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= char32_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= char32_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= char32_t(c - 'A' + 10);
      } else {
        return false;
      }
    }
    *cp = v;
    return true;
  }

  // U+00E9 takes the two-byte branch and becomes C3 A9. Surrogates must not get here; the escape
  // handling above has already refused or joined them.
  static void appendUtf8(std::string& text, char32_t cp) {
    if (cp < 0x80) {
      text += char(cp);
    } else if (cp < 0x800) {
      text += char(0xC0 | (cp >> 6));
      text += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += char(0xE0 | (cp >> 12));
      text += char(0x80 | ((cp >> 6) & 0x3F));
      text += char(0x80 | (cp & 0x3F));
    } else {
      text += char(0xF0 | (cp >> 18));
      text += char(0x80 | ((cp >> 12) & 0x3F));
      text += char(0x80 | ((cp >> 6) & 0x3F));
      text += char(0x80 | (cp & 0x3F));
    }
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::vector<Answer> AnswerServiceSqlite::parseAnswers(const std::optional<QString>& content,
                                                      const QString& rightanswer, const QString& questionId) {
  if (!content || content->isEmpty()) return {};
  // A named local, because the decoder works on a view of these bytes.
  const QByteArray utf8 = content->toUtf8();
  return parseAnswersUtf8(utf8, rightanswer, questionId);
}

namespace {

// Decodes the stored bytes of options; a failure gives none and its error.
DecodedOptions decodeStoredOptions(QByteArrayView content, const QString& rightanswer) {
  // No content is not an error: nothing is printed for it.
  if (content.isEmpty()) return {};
  try {
    // Options JSON starts with "["; only text that could be Base64 goes
    // through the (slower) decoding check.
    QByteArray decoded;
    if (mayBeBase64(content)) {
      decoded = decodeQuestionContent(QString::fromUtf8(content)).toUtf8();
      // content now views decoded, which is why decoded is declared outside this block: it must
      // live until both parsers are done.
      content = decoded;
    }
    // The flat reader builds no nesting; the size limit holds for it as well.
    if (std::size_t(content.size()) <= json_limits::kStored.maxBytes) {
      if (auto answers = PlainOptionsReader(content).read(rightanswer)) return {std::move(*answers), {}};
    }
    // Starts over from the first byte, since content itself was not moved by the flat reader.
    // Oversized text arrives here directly, and this call is given the same limits.
    const Json json = parseJson(std::string_view(content.data(), std::size_t(content.size())), json_limits::kStored);
    // Valid JSON that is not a list gives no options and no error, so it goes unreported.
    if (!json.is_array()) return {};
    DecodedOptions out;
    out.answers.reserve(json.size());
    for (const Json& element : json) {
      if (!element.is_object()) continue;  // no key: dropped
      Answer a;
      a.key = jsonText(element, "key");
      if (a.key.isEmpty()) continue;
      a.content = jsonText(element, "content");
      a.isright = rightanswer.contains(a.key) ? 1 : 0;
      out.answers.push_back(std::move(a));
    }
    return out;
  } catch (const std::exception& e) {
    return {{}, QString::fromUtf8(e.what())};
  }
}

// Broken options show as none; the console says why.
void reportBroken(const DecodedOptions& options, const QString& questionId) {
  if (options.error.isEmpty()) return;
  consolePrint(
      QStringLiteral("[AnswerService] Error parsing answers for question %1: %2").arg(questionId, options.error));
}

// One slot for the whole process, empty unless a test fills it. It is read without a lock, so set
// it before decoding starts.
std::function<void(const QString&)>& decodingProbe() {
  static std::function<void(const QString&)> probe;
  return probe;
}

}  // namespace

std::vector<Answer> AnswerServiceSqlite::parseAnswersUtf8(QByteArrayView content, const QString& rightanswer,
                                                          const QString& questionId) {
  // Runs before the content is looked at, so empty content passed here is counted too;
  // parseAnswers() returns earlier for it and is not.
  if (const auto& probe = decodingProbe()) probe(questionId);
  DecodedOptions options = decodeStoredOptions(content, rightanswer);
  reportBroken(options, questionId);
  // The explicit move avoids a copy, as a member of a local is not moved by a plain return.
  return std::move(options.answers);
}

// Unlike the parse methods, this also returns the error text to the caller. A missing rightanswer
// becomes an empty text, which marks every option 0.
DecodedOptions AnswerServiceSqlite::decodeOptions(const Question& question) {
  if (const auto& probe = decodingProbe()) probe(question.id());
  DecodedOptions options = decodeStoredOptions(question.contentUtf8(), question.rightanswer().value_or(QString()));
  reportBroken(options, question.id());
  return options;
}

void AnswerServiceSqlite::setDecodingProbeForTesting(std::function<void(const QString& questionId)> probe) {
  decodingProbe() = std::move(probe);
}

QCoro::Task<std::vector<Answer>> AnswerServiceSqlite::getAnswersByQuestionId(QString questionId) {
  auto readingAnswers = db_->run([questionId](SqliteConnection& c) -> std::vector<Answer> {
    const SqlRows rows = c.query(QStringLiteral("SELECT content, rightanswer FROM Question WHERE id = ?"), {questionId});
    // An unknown id gives the same empty list as a question without options.
    if (rows.empty()) return {};
    return parseAnswers(row_reader::optionalText(rows.front(), u"content"),
                        row_reader::text(rows.front(), u"rightanswer"), questionId);
  });
  auto answers = co_await readingAnswers;
  co_return answers;
}

QCoro::Task<QHash<QString, std::vector<Answer>>> AnswerServiceSqlite::getAnswersByQuestionIds(QStringList questionIds) {
  // Returns before touching the database, which also avoids building an empty IN list.
  if (questionIds.isEmpty()) co_return QHash<QString, std::vector<Answer>>{};
  auto readingAnswers = db_->run([questionIds](SqliteConnection& c) {
    auto stmt = c.prepare(QStringLiteral("SELECT id, content, rightanswer FROM Question WHERE id IN (") +
                          sqlPlaceholders(questionIds.size()) + QLatin1Char(')'));
    // SQLite numbers its parameters from 1. An id given twice is bound twice but still matches its
    // row once.
    for (qsizetype i = 0; i < questionIds.size(); ++i) stmt.bind(static_cast<int>(i) + 1, questionIds[i]);
    QHash<QString, std::vector<Answer>> byId;
    byId.reserve(questionIds.size());
    while (stmt.step()) {
      const QString id = sqlValueText(stmt.column(0));
      const SqlValue right = stmt.column(2);
      // Null is allowed, but any other non-text value throws and ends the whole batch, whereas
      // broken options only empty their own entry.
      if (!isNull(right) && !std::holds_alternative<QString>(right)) {
        throw RowTypeError(QStringLiteral("rightanswer"), QStringLiteral("String?"), row_reader::typeName(right));
      }
      const QString rightanswer = isNull(right) ? QString() : std::get<QString>(right);
      // Parsed before the next step(), as SQLite keeps a column's bytes only until then. Ids
      // without a row get no entry in the hash.
      byId.insert(id, parseAnswersUtf8(stmt.columnUtf8(1), rightanswer, id));
    }
    return byId;
  });
  auto result = co_await readingAnswers;
  co_return result;
}

}  // namespace pellbrook
