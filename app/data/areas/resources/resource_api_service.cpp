/*
 * Builds the requests of the resource market on the inherited client: plain GET and POST calls,
 * and one multipart form that carries its own session fields. No reply is read here;
 * ResourceService awaits the tasks and decides whether a call succeeded. None of the methods is a
 * coroutine, so arguments and session values are read during the call, not when the task is
 * awaited.
 */
#include "data/areas/resources/resource_api_service.h"

#include "core/config/build_settings.h"
#include "data/api/api_signature.h"
#include "data/storage/app_session.h"

namespace pellbrook {

QCoro::Task<ApiResponse> ResourceApiService::create(QString classId, QString filePath, QString price, QString title,
                                                    QString yunPath, QString showContent) {
  const AppSession& session = AppSession::instance();
  // `id` and `sign` have to come from the same session id, since the signature is generated from
  // it. `subjectId` and `yunPwd` go out empty because the method takes no value for them.
  // `filePath` serves twice: as the text of `path` and as the source of the `file` part.
  QList<FormField> form{
      {QStringLiteral("id"), session.id()},
      {QStringLiteral("sign"), ApiSignature::generate(session.id())},
      {QStringLiteral("token"), session.token()},
      {QStringLiteral("appVersionCode"), QString::fromUtf8(build::kBuildNumber)},
      {QStringLiteral("title"), title},
      {QStringLiteral("price"), price},
      {QStringLiteral("classId"), classId},
      {QStringLiteral("subjectId"), QString()},
      {QStringLiteral("yunPath"), yunPath},
      {QStringLiteral("yunPwd"), QString()},
      {QStringLiteral("path"), filePath},
      // The server takes every screenshot as a JPEG named image.jpg, whatever the picked file is called.
      {QStringLiteral("file"), QString(), filePath, QStringLiteral("image.jpg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("showContent"), showContent},
  };
  return client().postForm(QStringLiteral("/v1/resources"), std::move(form));
}

QCoro::Task<ApiResponse> ResourceApiService::uploaded() { return client().get(QStringLiteral("/v1/resources/uploaded")); }

QCoro::Task<ApiResponse> ResourceApiService::list(const QString& classId, int pageIndex, const QString& title) {
  // A missing category or title arrives here as "" from ResourceService::getResources() and is
  // still handed over as a parameter. Page 2 without a filter thus asks for pageIndex 2, pageSize
  // 10 and two empty texts.
  return client().get(QStringLiteral("/v1/resources"), {{QStringLiteral("pageIndex"), QString::number(pageIndex)},
                                                        {QStringLiteral("pageSize"), QStringLiteral("10")},
                                                        {QStringLiteral("classId"), classId},
                                                        {QStringLiteral("title"), title}});
}

QCoro::Task<ApiResponse> ResourceApiService::getClassifies() {
  return client().get(QStringLiteral("/v1/resources/categories"));
}

QCoro::Task<ApiResponse> ResourceApiService::buy(const QString& id) {
  // The id travels in the path, so the JSON body is an empty object.
  return client().post(QStringLiteral("/v1/resources/") + pathSegment(id) + QStringLiteral("/buy"), Json::object());
}

QCoro::Task<ApiResponse> ResourceApiService::purchased() {
  return client().get(QStringLiteral("/v1/resources/purchased"));
}

QCoro::Task<ApiResponse> ResourceApiService::reportInvalid(const QString& id) {
  return client().post(QStringLiteral("/v1/resources/") + pathSegment(id) + QStringLiteral("/feedback"),
                       Json{{"reason", "invalid"}});
}

}  // namespace pellbrook
