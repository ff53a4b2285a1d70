#pragma once

// The protocol helpers live with the server kit that the dev server shares.
#include "api_server_kit/api_protocol.h"
