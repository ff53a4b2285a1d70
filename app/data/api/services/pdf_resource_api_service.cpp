#include "data/api/services/pdf_resource_api_service.h"

#include "core/errors/app_error.h"

namespace pellbrook {

Json PdfResourceApiService::readPayload(const Json& data, const QString& defaultFailure) {
  if (!data.is_object()) throw ServiceError(defaultFailure);
  const bool hasEnvelope = data.contains("success") || (data.contains("code") && !data["code"].is_null());
  const bool accepted = !hasEnvelope || (data.contains("success") && data["success"] == true) ||
                        (data.contains("code") && data["code"].is_number() && data["code"] == 0);
  if (!accepted) {
    for (const char* key : {"message", "msg"}) {
      if (data.contains(key) && !data[key].is_null()) {
        const QString text =
            data[key].is_string() ? toQString(data[key].get<std::string>()) : toQString(data[key].dump());
        if (!text.isEmpty()) throw ServiceError(text);
      }
    }
    throw ServiceError(defaultFailure);
  }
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
  const Json url = payload.contains("url") ? payload["url"] : Json();
  const QString text = url.is_string() ? toQString(url.get<std::string>()).trimmed() : QString();
  if (text.isEmpty()) throw ServiceError(QStringLiteral("暂无下载链接"));
  co_return text;
}

}  // namespace pellbrook
