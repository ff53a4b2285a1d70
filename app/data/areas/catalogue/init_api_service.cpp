/*
 * Sends the requests for start-up data and for a subject's chapters, knowledge points and test
 * papers. All are POSTs, and the list bodies hold nothing but the subject id. Replies are returned
 * unread.
 */
#include "data/areas/catalogue/init_api_service.h"

#include "core/config/build_settings.h"

namespace pellbrook {

QString InitApiService::initDataPath() {
  // The setting becomes one piece of the path, hence pathSegment.
  return QStringLiteral("/v1/init/") + pathSegment(QString::fromUtf8(build::kInitDataSegment));
}

// The request needs no arguments, yet sends an empty JSON object as its body.
QCoro::Task<ApiResponse> InitApiService::getInitData() { return client().post(initDataPath(), Json::object()); }

// The chapter lists take PascalCase keys, the other lists camelCase.
QCoro::Task<ApiResponse> InitApiService::chapterListFlat(const QString& subjectId) {
  return client().post(QStringLiteral("/v1/chapters/list-flat"), Json{{"SubjectId", toStd(subjectId)}});
}

QCoro::Task<ApiResponse> InitApiService::chapterListTree(const QString& subjectId) {
  // JSON keys are case-sensitive, so this spelling and that of the calls below are different
  // fields and must not be unified here alone.
  return client().post(QStringLiteral("/v1/chapters/list-tree"), Json{{"SubjectId", toStd(subjectId)}});
}

QCoro::Task<ApiResponse> InitApiService::knowledgePointListFlat(const QString& subjectId) {
  return client().post(QStringLiteral("/v1/knowledgePoints/list-flat"), Json{{"subjectId", toStd(subjectId)}});
}

QCoro::Task<ApiResponse> InitApiService::knowledgePointListTree(const QString& subjectId) {
  return client().post(QStringLiteral("/v1/knowledgePoints/list-tree"), Json{{"subjectId", toStd(subjectId)}});
}

QCoro::Task<ApiResponse> InitApiService::testPaperListFlat(const QString& subjectId) {
  return client().post(QStringLiteral("/v1/testpapers/list-flat"), Json{{"subjectId", toStd(subjectId)}});
}

}  // namespace pellbrook
