#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "data/api/endpoint_service.h"

namespace pellbrook {

// The question bank's endpoints: the subject's highest row version, the rows
// changed since a version, and the ids of an AI practice set.
class QuestionsApiService : public EndpointService {
 public:
  using EndpointService::EndpointService;

  QCoro::Task<ApiResponse> maxVersion(QString subjectId);
  // `lastClientRowVersion` travels as text.
  QCoro::Task<ApiResponse> getUpdate(QString lastClientRowVersion, QString subjectId);
  // "keyWord" is sent only when it is not empty.
  QCoro::Task<ApiResponse> getAiPracticeQuestionIds(QString keyWord, int questionQuantity, int questionState,
                                                    int questionType, QString subjectId);
};

inline const auto questionsApiServiceProvider = apiServiceOnSharedClient<QuestionsApiService>("questionsApiServiceProvider");

}  // namespace pellbrook
