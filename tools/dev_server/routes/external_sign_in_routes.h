#pragma once

#include "dev_server.h"

namespace pellbrook::devserver {

// Sign-in and binding with the outside identity services under "/v1/auth/"
// (WeChat, Apple, the phone makers' accounts, Huawei's profile): each service
// off until switched on in "auth.json", and a repeated request key answered
// with its first answer. The accounts live in the `AccountStore`.
void installExternalSignInRoutes(DevServer& server);

}  // namespace pellbrook::devserver
