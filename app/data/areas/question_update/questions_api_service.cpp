/*
 * Puts the question bank's three calls into JSON bodies and posts them through the inherited
 * client. The methods are plain functions that return the client's task unawaited, so whoever
 * awaits it also has to judge the reply.
 */
#include "data/areas/question_update/questions_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> QuestionsApiService::maxVersion(QString subjectId) {
  Json body = Json::object();
  body["subjectId"] = subjectId.toStdString();
  return client().post(QStringLiteral("/v1/questions/max-version"), std::move(body));
}

QCoro::Task<ApiResponse> QuestionsApiService::getUpdate(QString lastClientRowVersion, QString subjectId) {
  Json body = Json::object();
  body["subjectId"] = subjectId.toStdString();
  // The version stays text from end to end: QuestionUpdateService::lastRowVersion() gives decimal
  // text, and "0" for a subject without rows.
  body["lastClientRowVersion"] = lastClientRowVersion.toStdString();
  return client().post(QStringLiteral("/v1/questions/list"), std::move(body));
}

QCoro::Task<ApiResponse> QuestionsApiService::getAiPracticeQuestionIds(QString keyWord, int questionQuantity,
                                                                      int questionState, int questionType,
                                                                      QString subjectId) {
  Json body = Json::object();
  body["subjectId"] = subjectId.toStdString();
  // An empty keyword leaves the key out of the body, while the three numbers go out even when they
  // are 0.
  if (!keyWord.isEmpty()) body["keyWord"] = keyWord.toStdString();
  body["questionState"] = questionState;
  body["questionType"] = questionType;
  body["questionQuantity"] = questionQuantity;
  return client().post(QStringLiteral("/v1/questions/ai-practice-question-ids"), std::move(body));
}

}  // namespace pellbrook
