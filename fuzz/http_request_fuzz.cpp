// The HTTP reader of the servers of ours (the dev server and the tests'
// server): the bytes of a connection as they arrive, the head, the route's
// body limit, the body's JSON and envelope.
#include "fuzz_target.h"

#include "api_server_kit/http_request_reader.h"
#include "utils/log_utils.h"

using namespace pellbrook;
using apiserver::HttpReadResult;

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
    } else if (read.state == HttpReadResult::State::Refused) {
      PELLBROOK_FUZZ_CHECK(read.refusal.status == 400 || read.refusal.status == 413);
    }
  }
  return 0;
}
