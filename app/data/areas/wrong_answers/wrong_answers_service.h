#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include <QCoro/QCoroTask>

#include "core/json/json_fwd.h"
#include "core/state/provider.h"

namespace pellbrook {

class AnswerApiService;

// The question ids of one page of the server's list, as text; entries without
// a `questionId` are skipped. A refusal throws with the server's words.
QStringList readWrongQuestionIds(const Json& reply);

// The signed-in user's wrong-answer book on the server.
class WrongAnswersService {
 public:
  explicit WrongAnswersService(std::shared_ptr<AnswerApiService> answers) : answers_(std::move(answers)) {}

  // The whole list of a subject: page after page until a short page, a page
  // that brings nothing new or the server's `total`. Repeats are dropped.
  // Throws when a page cannot be had, so that a failure is never shown as an
  // empty book.
  QCoro::Task<QStringList> wrongQuestionIds(QString subjectId);

 private:
  std::shared_ptr<AnswerApiService> answers_;
};

// Over the shared client's answer endpoints (answerApiServiceProvider).
extern const state::Provider<std::shared_ptr<WrongAnswersService>> wrongAnswersServiceProvider;

}  // namespace pellbrook
