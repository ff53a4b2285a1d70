#pragma once

// The file server's host name (https, port 443) mapped, for this process's web
// engine, to a TLS listener on 127.0.0.1: pages that only load from that host
// are served by a test server started on the port this gives.
#include <QtGlobal>

namespace pellbrook::test {

// Picks a free port, appends the mapping to QTWEBENGINE_CHROMIUM_FLAGS and
// notes the port in PELLBROOK_TEST_FILE_SERVER_PORT. Call it before the web
// engine starts. Returns 0 (and maps nothing) when no port could be had.
quint16 mapFileServerHostToLocalPort();
// The port mapped for this process (0: none).
quint16 fileServerHostPort();

}  // namespace pellbrook::test
