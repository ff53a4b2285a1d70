/*
 * Asks the server for the PDF list or for one download link, and reads the answer. Both calls
 * await the post and pass the decoded reply to readPayload, which throws ServiceError on a refusal
 * in the server's words or the call's own default. What is left is then parsed into a manifest or
 * a link text.
 */
#include "data/api/services/pdf_resource_api_service.h"

#include "core/errors/app_error.h"
#include "core/json/json_fields.h"
#include "data/api/reply_reading.h"

namespace pellbrook {

Json PdfResourceApiService::readPayload(const Json& data, const QString& defaultFailure) {
  if (!data.is_object()) throw ServiceError(defaultFailure);
  // A bare payload, without `success` or `code`, is accepted as it is.
  const bool hasEnvelope = data.contains("success") || presentField(data, "code") != nullptr;
  if (hasEnvelope && !succeededOrCodeZero(data)) throw ServiceError(serverMessagePreferringMessage(data, defaultFailure));
  // An inner object is unwrapped; with a `data` that is a list or null the whole reply is the
  // payload.
  if (data.contains("data") && data["data"].is_object()) return data["data"];
  return data;
}

QCoro::Task<PdfResourceManifest> PdfResourceApiService::list(QString subjectId) {
  const QString path = QStringLiteral("/v1/pdf-resources/list");
  Json body{{"subjectId", toStd(subjectId)}};
  ApiResponse reply = co_await client().post(path, std::move(body));
  const Json payload = readPayload(reply.data, QStringLiteral("获取PDF资料列表失败"));
  co_return PdfResourceManifest::fromJson(payload);
}

QCoro::Task<QString> PdfResourceApiService::getDownloadUrl(QString resourceId) {
  const QString path = QStringLiteral("/v1/pdf-resources/download-url");
  Json body{{"resourceId", toStd(resourceId)}};
  ApiResponse reply = co_await client().post(path, std::move(body));
  const Json payload = readPayload(reply.data, QStringLiteral("获取下载链接失败"));
  // contains comes first because indexing a const Json by a missing key is undefined.
  const Json url = payload.contains("url") ? payload["url"] : Json();
  const QString text = url.is_string() ? toQString(url.get<std::string>()).trimmed() : QString();
  // A missing, non-text or blank link is an error, so callers never receive an empty text.
  if (text.isEmpty()) throw ServiceError(QStringLiteral("暂无下载链接"));
  co_return text;
}

}  // namespace pellbrook
