#pragma once

// The API server's side of the wire protocol: opening request envelopes,
// sealing replies, JWT-shaped tokens. Shared by the tests' scripted server and
// the dev server.

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook::protocol {

// A token of three Base64url parts whose payload carries "sub", "exp" (seconds
// since the epoch), a unique "jti" and then `claims`. Tokens are only valid
// while the issuing server remembers them, so the signature is not checked.
QString makeJwt(qint64 expSeconds, const QString& subject = QStringLiteral("guest"),
                const Json& claims = Json::object());
// The payload's "exp", or none when the token is not JWT-shaped.
std::optional<qint64> jwtExpiry(const QString& token);
// A JWT-shaped token around exactly `payload` ("h." + its Base64url + ".s"),
// the "=" padding left out unless `padded`: claims of any shape, or none.
QString jwtAroundPayload(const QByteArray& payload, bool padded = false);

// {"encrypted": Base64(IV + AES-256-GCM(JSON) + tag)} under the transport key.
Json seal(const Json& value);
// The plain body of a request: an envelope opened, any other JSON as it is;
// none when an envelope does not open. Throws JsonInputError when the sealed
// text is not JSON within the request limits.
std::optional<Json> openRequestBody(const Json& body);

// The server's reply envelope: {"code", "msg", "data"} (data left out when null).
Json envelope(const Json& data, const Json& code = 0, const QString& msg = QStringLiteral("ok"));

}  // namespace pellbrook::protocol
