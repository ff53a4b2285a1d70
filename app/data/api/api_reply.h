#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook {

// Reading the server's replies: bytes to JSON, the transport envelope opened,
// the code/msg envelope normalised.
class ApiReply {
 public:
  // Bytes → UTF-8 → JSON; a body that is not JSON becomes
  // {"error": "JSON parse failed", "raw": text}; an "encrypted" text is opened.
  // Bytes that are not UTF-8 stay as they are (a binary value). `path` decides
  // whether the body may be logged (auth replies carry tokens and never are).
  static Json decodeBody(const QByteArray& body, const QString& path);

  // decodeBody, then normalize: what a caller reads of a 200 reply.
  static Json decode(const QByteArray& body, const QString& path) {
    return normalize(decodeBody(body, path));
  }

  // A map with non-null `code` and `msg` becomes code, msg, success (code is
  // the number 0), message (= msg), data (when not null) and the entries of a
  // map `data`; every other value is returned unchanged.
  static Json normalize(const Json& value);
  static Json normalize(Json&& value);

  // The decoded, opened and normalised body of an account endpoint's error reply
  // (throws when it is not UTF-8 or not JSON).
  static Json decodeBusinessError(const QByteArray& body);

  // Whether a decoded reply says the user is no longer signed in.
  static bool saysSignedOut(const Json& data);

  // The auth error code a 401 body states: its non-empty text `code`; none
  // when the body is not JSON or states no such code.
  static std::optional<QString> statedAuthErrorCode(const QByteArray& body);
  // The stated code, else "session_revoked": a 401 that names no reason ends
  // the session.
  static QString authErrorCode(const QByteArray& body);

  // The JSON in a UTF-8 body, or none.
  static std::optional<Json> parseJson(const QByteArray& body);

  // The names of a map's keys for log lines ("N/A" for a value that is not a map).
  static QString keysOf(const Json& value);

 private:
  static Json openEnvelope(Json& map);
};

}  // namespace pellbrook
