/*
 * Sends the statistics requests as GETs with their arguments in the query, and returns the
 * client's task without reading the reply.
 */
#include "data/areas/attempts/stats_api_service.h"

namespace pellbrook {

QCoro::Task<ApiResponse> StatsApiService::getHomeStats(const QString& subjectId) {
  return client().get(QStringLiteral("/v1/answers/stats/home"), {{QStringLiteral("subjectId"), subjectId}});
}

QCoro::Task<ApiResponse> StatsApiService::getExamHistoryFiltered(const QString& subjectId, const QString& type,
                                                                 HistoryFilter filter) {
  QList<QPair<QString, QString>> query{{QStringLiteral("subjectId"), subjectId}, {QStringLiteral("type"), type}};
  // Without a name the key is left out altogether, while an empty name is still sent. Likewise a
  // limit of 0 goes out as 0, not 50.
  if (filter.name) query.append({QStringLiteral("name"), *filter.name});
  query.append({QStringLiteral("limit"), QString::number(filter.limit.value_or(50))});
  return client().get(QStringLiteral("/v1/exams/exam/history-filtered"), std::move(query));
}

}  // namespace pellbrook
