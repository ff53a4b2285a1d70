#pragma once

#include <QString>

#include <optional>

#include "data/areas/practice/practice_session_state.h"

namespace pellbrook::test {

// A choice question "q1" with the options A to D; `rightKeys` are the right ones.
inline SessionQuestion choiceQuestion(const QString& rightKeys, qint64 type = 0) {
  SessionQuestion vm;
  vm.question.setId(QStringLiteral("q1"));
  vm.question.setType(type);
  vm.question.setTitle(QStringLiteral("<p>题干</p>"));
  for (const QString& key : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
    vm.answers.push_back(Answer{key, QStringLiteral("<p>选项") + key + QStringLiteral("</p>"),
                                rightKeys.contains(key) ? 1 : 0});
  }
  return vm;
}

// The question with `myAnswer` recorded and judged `correct`.
inline SessionQuestion answered(SessionQuestion vm, const QString& myAnswer, std::optional<bool> correct) {
  AnswerResultRecord record;
  record.myanswer = myAnswer;
  vm.content = record;
  vm.isAnswered = true;
  vm.isCorrect = correct;
  return vm;
}

}  // namespace pellbrook::test
