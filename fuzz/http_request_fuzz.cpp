// The HTTP reader of the servers of ours (the dev server and the tests'
// server): the bytes of a connection as they arrive, the head, the route's
// body limit, the body's JSON and envelope, a multipart form's parts.
#include "fuzz_target.h"

#include "api_server_kit/http_request_reader.h"
#include "api_server_kit/multipart_form.h"
#include "utils/log_utils.h"

using namespace pellbrook;
using apiserver::HttpReadResult;

namespace {

// A form's parts lie within its body.
void checkForm(const std::optional<QList<apiserver::FormPart>>& form, qsizetype bodySize) {
  if (!form) return;
  qsizetype total = 0;
  for (const apiserver::FormPart& part : *form) {
    PELLBROOK_FUZZ_CHECK(!part.name.isEmpty());
    total += part.bytes.size();
  }
  PELLBROOK_FUZZ_CHECK(total <= bodySize);
}

}  // namespace

PELLBROOK_FUZZ_TARGET(http_request)(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    LogUtils::setSinkForTesting([](const QString&) {});
    return true;
  }();
  (void)quiet;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const apiserver::BodyLimit limit = [](const apiserver::ServerRequest& head) -> qsizetype {
    return head.path.startsWith(QStringLiteral("/v1/auth/")) ? 512 : 256 * 1024;
  };
  // The whole input, and the same bytes as they might arrive in two reads.
  for (const qsizetype cut : {bytes.size(), bytes.size() / 2}) {
    const HttpReadResult read = apiserver::readHttpRequest(bytes.left(cut), limit);
    if (read.state == HttpReadResult::State::Complete) {
      PELLBROOK_FUZZ_CHECK(read.consumed > 0 && read.consumed <= cut);
      PELLBROOK_FUZZ_CHECK(read.request.rawBody.size() <= limit(read.request));
      (void)read.request.bearerToken();
      (void)read.request.text("examId");
      checkForm(apiserver::parseMultipartForm(read.request), read.request.rawBody.size());
    } else if (read.state == HttpReadResult::State::Refused) {
      PELLBROOK_FUZZ_CHECK(read.refusal.status == 400 || read.refusal.status == 413);
    }
  }
  // The bytes as the body of a form with a fixed boundary.
  checkForm(apiserver::parseMultipartForm(QStringLiteral("multipart/form-data; boundary=b"), bytes), bytes.size());
  return 0;
}
