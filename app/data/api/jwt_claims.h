#pragma once

// The claims of a JWT-shaped access token. The app never checks a token's
// signature (the server does); it reads the claims only to learn when the
// token expires and whose session it is.
#include <QString>

#include <optional>

#include "core/json/json.h"

namespace pellbrook {

// The middle of three "."-separated parts, decoded as URL-safe Base64 (the
// "=" padding a token leaves out added back), then strict UTF-8, then JSON
// within the token limits. None when the token has not three parts or its
// payload does not decode; any JSON value otherwise (the caller judges it).
std::optional<Json> jwtPayload(const QString& token);

// One "."-separated part of a token decoded the same way.
std::optional<Json> jwtPartJson(QString part);

// Whether the token has the three parts of a JWT at all.
bool isJwtShaped(const QString& token);

}  // namespace pellbrook
