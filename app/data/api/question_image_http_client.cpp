/*
 * Fetches question pictures as raw bytes from two kinds of source. loadQuestionImageBytes decodes
 * an inline `data:image/` text itself and hands anything else to the client's get, so a malformed
 * data URI ends in AppError and a refused download in ApiError. The client is held by reference
 * and must outlive the task.
 */
#include "data/api/question_image_http_client.h"

#include <QUrl>

#include "core/errors/api_error.h"
#include "core/errors/app_error.h"

namespace pellbrook {

QuestionImageHttpClient::QuestionImageHttpClient() : QuestionImageHttpClient(Options{}) {}

QuestionImageHttpClient::QuestionImageHttpClient(Options options)
    : http_(JsonHttpClient::Limits{options.connectTimeout, options.receiveTimeout}) {}

QCoro::Task<QByteArray> QuestionImageHttpClient::get(QString url) {
  JsonHttpRequest request;
  request.url = QUrl(url);
  request.followRedirects = true;
  auto sending = http_.send(std::move(request));
  const JsonHttpReply reply = co_await std::move(sending);
  if (reply.status < 200 || reply.status > 399) {
    throw ApiError(ApiError::Kind::BadResponse, ApiError::Request{QStringLiteral("GET"), url},
                   ApiError::Response{reply.status, reply.body, nullptr},
                   QStringLiteral("status code %1").arg(reply.status));
  }
  co_return reply.body;
}

QCoro::Task<QByteArray> loadQuestionImageBytes(QString source, QuestionImageHttpClient& client) {
  if (source.startsWith(QLatin1String("data:image/"))) {
    const qsizetype marker = source.indexOf(QLatin1String("base64,"));
    if (marker < 0) throw AppError(QStringLiteral("不支持的内嵌图片格式"));
    // Skips the 7 characters of `base64,`: in `data:image/png;base64,iVBO` the marker is at 15, so
    // the payload starts at 22.
    QByteArray encoded = source.mid(marker + 7).toLatin1();
    // Spaces and line breaks of a wrapped payload would make the strict decoder fail, as a tab
    // still does.
    encoded.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray());
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw AppError(QStringLiteral("内嵌图片的数据无效"));
    co_return *decoded;
  }
  auto getting = client.get(source);
  co_return co_await std::move(getting);
}

}  // namespace pellbrook
