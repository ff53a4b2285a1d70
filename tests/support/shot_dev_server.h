#pragma once
// The dev server of a screenshot run, with the app pointed at it.

#include <QString>

#include <iostream>
#include <memory>
#include <utility>

#include "dev_server.h"

namespace pellbrook::test {

// Starts the dev server on a free port of 127.0.0.1 (whatever port `options`
// names) and sets PELLBROOK_API_BASE_URL to it, so that the app's own start-up
// calls it; null, with the reason printed, when it does not start.
inline std::unique_ptr<devserver::DevServer> startShotDevServer(devserver::DevServer::Options options) {
  options.port = 0;
  auto server = std::make_unique<devserver::DevServer>(std::move(options));
  QString error;
  if (!server->start(&error)) {
    std::cerr << "dev server: " << error.toStdString() << std::endl;
    return nullptr;
  }
  qputenv("PELLBROOK_API_BASE_URL", server->baseUrl().toUtf8());
  return server;
}

}  // namespace pellbrook::test
