#pragma once

struct sqlite3;

namespace pellbrook {

// The SQL function question_text(text): a stored question text as it reads,
// decoded when it is stored encoded (decodeQuestionContent); any other value
// as it is. Every connection has it, since the title index's triggers call it
// on every write to Question.
inline constexpr char kQuestionTextFunction[] = "question_text";
void addQuestionTextFunction(sqlite3* db);

}  // namespace pellbrook
