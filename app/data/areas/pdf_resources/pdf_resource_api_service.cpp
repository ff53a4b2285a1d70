/*
 * Sends each request as a POST with a one-field JSON body, unwraps the reply and turns the payload
 * into a manifest or a single address. Both calls give their own fallback message for a failed
 * reply.
 */
#include "data/areas/pdf_resources/pdf_resource_api_service.h"

#include "core/errors/app_error.h"
#include "data/api/reply_reading.h"

namespace pellbrook {

QCoro::Task<PdfResourceManifest> PdfResourceApiService::list(QString subjectId) {
  const QString path = QStringLiteral("/v1/pdf-resources/list");
  Json body{{"subjectId", toStd(subjectId)}};
  ApiResponse reply = co_await client().post(path, std::move(body));
  const Json payload = requireSucceededOrUnenveloped(reply.data, QStringLiteral("获取PDF资料列表失败"));
  co_return PdfResourceManifest::fromJson(payload);
}

QCoro::Task<QString> PdfResourceApiService::getDownloadUrl(QString resourceId) {
  const QString path = QStringLiteral("/v1/pdf-resources/download-url");
  Json body{{"resourceId", toStd(resourceId)}};
  ApiResponse reply = co_await client().post(path, std::move(body));
  const Json payload = requireSucceededOrUnenveloped(reply.data, QStringLiteral("获取下载链接失败"));
  // A missing url, a null and a value that is not a string all become empty text, so they fail
  // below just as a blank address does.
  const Json url = payload.contains("url") ? payload["url"] : Json();
  const QString text = url.is_string() ? toQString(url.get<std::string>()).trimmed() : QString();
  if (text.isEmpty()) throw ServiceError(QStringLiteral("暂无下载链接"));
  co_return text;
}

}  // namespace pellbrook
