#pragma once

#include <QByteArray>

#include <functional>

#include "api_server_kit/api_http_server.h"

namespace pellbrook::apiserver {

// One HTTP/1.1 request read from the front of a connection's bytes, as far as
// they go. The head decides the body's limit before any of the body is kept;
// the body is decoded (JSON within the request limits, an envelope opened)
// before any route or gate sees it.
struct HttpReadResult {
  enum class State {
    Incomplete,  // more bytes are needed
    Complete,    // `request` is whole
    Refused,     // answer `refusal` and close the connection
  };
  State state = State::Incomplete;
  ServerRequest request;
  ServerReply refusal;
  qsizetype consumed = 0;  // bytes of the buffer this request took (Complete)
  // Refused for its size: body bytes the client announced but has not sent
  // yet. A server that waits for them (throwing them away) before it answers
  // lets the client read the answer instead of a reset connection.
  qsizetype unsentBody = 0;
};

// `bodyLimit` is asked once the head is read (method, path, headers set).
using BodyLimit = std::function<qsizetype(const ServerRequest& head)>;

HttpReadResult readHttpRequest(const QByteArray& buffer, const BodyLimit& bodyLimit);

// Headers larger than this are refused before the head is complete.
inline constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

}  // namespace pellbrook::apiserver
