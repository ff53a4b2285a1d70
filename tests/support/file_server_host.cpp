/*
 * Sends the web engine's requests for the file server's host to a free loopback port. The port is
 * found by a short-lived bind, written into a Chromium resolver rule, and kept in an environment
 * variable from which fileServerHostPort() reads it back.
 */
#include "support/file_server_host.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/config/build_settings.h"

namespace pellbrook::test {
namespace {

constexpr const char* kPortVariable = "PELLBROOK_TEST_FILE_SERVER_PORT";

// A port of 127.0.0.1 nobody listens on now (0 when none could be had).
quint16 freeLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  quint16 port = 0;
  // The address was zeroed, so its port is 0 and the system picks a free one; getsockname then
  // tells which.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace

quint16 mapFileServerHostToLocalPort() {
  const quint16 port = freeLocalPort();
  if (port == 0) return 0;
  // Set only once a port is known, so a failure leaves both variables untouched.
  qputenv(kPortVariable, QByteArray::number(port));
  // Quoted: unquoted, the engine splits the rule at its blanks.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --host-resolver-rules=\"MAP " +
                                            build::kFileServerHost + " 127.0.0.1:" + QByteArray::number(port) +
                                            "\"");
  return port;
}

// An unset variable reads as 0, the value for no mapping.
quint16 fileServerHostPort() { return static_cast<quint16>(qEnvironmentVariableIntValue(kPortVariable)); }

}  // namespace pellbrook::test
