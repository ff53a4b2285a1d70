/*
 * Puts off decoding the options of practice questions until something reads them, and derives
 * answer keys and JSON from the result. A SessionOptions holds a finished decoding, a question row
 * still to decode, or neither; list() is the step that turns a row into a decoding. DecodedRows is
 * shared by the whole process and lets separate copies find one decoding through the address of
 * their common row. Looping over `answers`, as rightAnswer, normalizedAnswer and toJson do,
 * therefore decodes on first use.
 */
#include "data/storage/question_bank/session_question.h"

#include <QMutex>

#include <algorithm>
#include <unordered_map>

#include "core/json/json.h"
#include "core/json/json_fields.h"
#include "data/storage/question_bank/answer_service_sqlite.h"

namespace pellbrook {
namespace {

// Tries the variant's types in turn, and a value that matches none becomes JSON null. A blob's
// bytes go into the string unchanged.
Json sqlValueJson(const SqlValue& v) {
  if (const auto* i = std::get_if<qint64>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<QString>(&v)) return toStd(*s);
  if (const auto* b = std::get_if<QByteArray>(&v)) return b->toStdString();
  return nullptr;
}

// Keys are the column names, so if two columns shared a name the later value would replace the
// earlier.
Json rowJson(const SqlRow& row) {
  Json j = Json::object();
  for (int i = 0; i < row.size(); ++i) j[toStd(row.name(i))] = sqlValueJson(row.value(i));
  return j;
}

}  // namespace

// Answers and error text sit behind one pointer, so copies that share a decoding agree on both.
struct SessionOptions::Decoded {
  std::vector<Answer> answers;
  QString error;
};

namespace {

// The decodings of rows that some copy of their options holds, by the row's
// buffer (which copies of a question share): a copy made before its question
// was decoded finds the decoding there. Every holder of a decoding also holds
// the row, so a buffer's address is not reused while its entry lives.
class DecodedRows {
 public:
  // Gives null both for an unknown row and for an entry whose decoding has died. Otherwise lock()
  // makes the caller an owner before the mutex is released.
  std::shared_ptr<SessionOptions::Decoded> find(const void* row) {
    QMutexLocker lock(&mutex_);
    auto it = rows_.find(row);
    return it == rows_.end() ? nullptr : it->second.lock();
  }
  // Stores only a weak pointer, so the table never keeps a decoding alive.
  void keep(const void* row, const std::shared_ptr<SessionOptions::Decoded>& decoded) {
    QMutexLocker lock(&mutex_);
    rows_[row] = decoded;
    if (rows_.size() >= sweepAt_) {  // drop the entries nobody holds any more
      std::erase_if(rows_, [](const auto& entry) { return entry.second.expired(); });
      // The next sweep waits until the table has doubled, which keeps sweeping cheap per entry.
      // With 40 entries left it comes at 80; with 10 left it comes at 64.
      sweepAt_ = std::max<size_t>(64, rows_.size() * 2);
    }
  }

 private:
  QMutex mutex_;
  std::unordered_map<const void*, std::weak_ptr<SessionOptions::Decoded>> rows_;
  size_t sweepAt_ = 64;
};

DecodedRows& decodedRows() {
  static DecodedRows rows;
  return rows;
}

}  // namespace

// source_ stays without a row here, so list() has nothing to decode.
SessionOptions::SessionOptions(std::vector<Answer> answers)
    : decoded_(std::make_shared<Decoded>(Decoded{std::move(answers), {}})) {}

SessionOptions SessionOptions::decodedWhenRead(const Question& question) {
  SessionOptions options;
  if (!question.rowKey()) {
    // Nothing stored: no buffer to be known by, and nothing to put off.
    DecodedOptions decoded = AnswerServiceSqlite::decodeOptions(question);
    options.decoded_ = std::make_shared<Decoded>(Decoded{std::move(decoded.answers), std::move(decoded.error)});
    return options;
  }
  // Leaves decoded_ null, which together with a row means "still to decode".
  options.source_ = question;
  return options;
}

// Looks first at its own decoding, then at one made by another copy, and decodes only when both
// are absent. It can be const because decoded_ is mutable. The returned reference lasts as long as
// some holder keeps the decoding, so do not hold it across a push_back or clear.
const std::vector<Answer>& SessionOptions::list() const {
  static const std::vector<Answer> none;
  if (!decoded_ && source_.rowKey()) {
    decoded_ = decodedRows().find(source_.rowKey());
    if (!decoded_) {
      DecodedOptions decoded = AnswerServiceSqlite::decodeOptions(source_);
      decoded_ = std::make_shared<Decoded>(Decoded{std::move(decoded.answers), std::move(decoded.error)});
      decodedRows().keep(source_.rowKey(), decoded_);
    }
  }
  return decoded_ ? decoded_->answers : none;
}

const QString& SessionOptions::error() const {
  static const QString none;
  // The error is known only after decoding, so that has to happen first.
  list();
  return decoded_ ? decoded_->error : none;
}

// May take over a decoding made by another copy but never starts one. Without a row there is
// nothing left to do, which counts as decoded.
bool SessionOptions::isDecoded() const {
  if (decoded_ || !source_.rowKey()) return true;
  decoded_ = decodedRows().find(source_.rowKey());
  return decoded_ != nullptr;
}

// Builds a new decoding from a copy of the list, so other copies that shared the old one keep
// their options unchanged.
void SessionOptions::push_back(Answer answer) {
  std::vector<Answer> answers = list();
  answers.push_back(std::move(answer));
  *this = SessionOptions(std::move(answers));
}

// The bounds are clamped to the list: of 10 questions, index 0 decodes 0 and 1, and index 9
// decodes 8 and 9. For an empty list `last` is -1 and the loop does not run.
void decodeOptionsAround(const QList<SessionQuestion>& questions, int index) {
  const int last = static_cast<int>(questions.size()) - 1;
  for (int i = std::max(0, index - 1); i <= std::min(last, index + 1); ++i) questions[i].answers.list();
}

SessionQuestion SessionQuestion::copyWith(const Changes& c) const {
  SessionQuestion q = *this;
  if (c.content) q.content = *c.content;
  if (c.isAnswered) q.isAnswered = *c.isAnswered;
  // Tests whether a change is given, not its value, so a change to false is applied too. An unset
  // change cannot reset isCorrect to unknown.
  if (c.isCorrect) q.isCorrect = c.isCorrect;
  if (c.isFavorite) q.isFavorite = *c.isFavorite;
  if (c.note) q.note = *c.note;
  return q;
}

QString SessionQuestion::rightAnswer() const {
  QString keys;
  for (const Answer& a : answers) {
    if (a.isright == 1) keys += a.key;
  }
  return keys;
}

// The first loop fixes option order and the second appends what no option claimed. With options A,
// B, C, the keys "CAXC" become "AC" and then "ACX".
QString SessionQuestion::normalizedAnswer(const QString& keys) const {
  QString picked;
  for (const Answer& a : answers) {
    if (!a.key.isEmpty() && keys.contains(a.key) && !picked.contains(a.key)) picked += a.key;
  }
  for (const QChar c : keys) {
    if (!picked.contains(c)) picked += c;
  }
  return picked;
}

// Values that are not set are written as null, so the object has the same keys for every question.
Json SessionQuestion::toJson() const {
  Json options = Json::array();
  for (const Answer& a : answers) {
    options.push_back(Json{{"key", toStd(a.key)}, {"content", toStd(a.content)}, {"isright", a.isright}});
  }
  Json j = Json::object();
  j["question"] = rowJson(question.toMap());
  j["answers"] = std::move(options);
  j["content"] = content ? content->toMap() : Json(nullptr);
  j["isAnswered"] = isAnswered;
  j["isCorrect"] = valueOrNull(isCorrect);
  j["questionIndex"] = questionIndex;
  j["isFavorite"] = isFavorite;
  j["note"] = textOrNull(note.toOptional());
  return j;
}

}  // namespace pellbrook
