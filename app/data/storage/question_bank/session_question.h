#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/json_fwd.h"
#include "data/models/practice_records.h"
#include "data/models/question_bank_models.h"

namespace pellbrook {

// The options of a session question: given decoded, or decoded from the
// question's stored bytes the first time they are read (when the question is
// shown or its answer checked), so a session of thousands decodes only what it
// shows. Copies share the one decoding, also copies made before it: an
// undecoded question holds only its row (shared with the question, no
// allocation of its own), and decoding is kept by row while anyone holds it.
// Reads like the list it holds.
class SessionOptions {
 public:
  SessionOptions() = default;
  SessionOptions(std::vector<Answer> answers);  // given decoded
  SessionOptions(std::initializer_list<Answer> answers) : SessionOptions(std::vector<Answer>(answers)) {}
  static SessionOptions decodedWhenRead(const Question& question);

  const std::vector<Answer>& list() const;
  // Why the stored options could not be decoded ("" when they could); decodes them.
  const QString& error() const;
  // Whether the list is decoded already (reading it decodes it).
  bool isDecoded() const;

  std::vector<Answer>::const_iterator begin() const { return list().begin(); }
  std::vector<Answer>::const_iterator end() const { return list().end(); }
  size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const Answer& operator[](size_t i) const { return list()[i]; }
  void push_back(Answer answer);
  void clear() { *this = SessionOptions(); }

  struct Decoded;

 private:
  Question source_;                          // still to decode (no row: given or decoded)
  mutable std::shared_ptr<Decoded> decoded_;  // null until decoded, or found decoded by another copy
};

// One question of a practice session.
struct SessionQuestion {
  Question question;
  SessionOptions answers;
  RecordedAnswer content;  // the recorded answer
  bool isAnswered = false;
  std::optional<bool> isCorrect;
  bool isFavorite = false;
  int questionIndex = 0;
  SharedOptional<QString> note;  // the draft drawing JSON

  struct Changes {
    std::optional<AnswerResultRecord> content{};
    std::optional<bool> isAnswered{};
    std::optional<bool> isCorrect{};
    std::optional<bool> isFavorite{};
    std::optional<QString> note{};
  };
  // Unset changes keep the current value; question, options and index never change.
  SessionQuestion copyWith(const Changes& c) const;

  // The keys of the right options in option order ("AC"); "" when none is right.
  QString rightAnswer() const;
  // Several right keys: answered by picking options and confirming.
  bool isMultipleChoice() const { return hasSeveralRightKeys(rightAnswer()); }
  // The picked keys in option order, each once; unknown keys keep their place at the end.
  QString normalizedAnswer(const QString& keys) const;

  Json toJson() const;
};

// Decodes the options of the question at `index` and of its neighbours (the
// pager's look-ahead): a session does so before it shows `index`, and the
// others are decoded when they are shown.
void decodeOptionsAround(const QList<SessionQuestion>& questions, int index);

}  // namespace pellbrook
