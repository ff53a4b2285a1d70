#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

#include "app_bootstrap/run_app.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

int main(int argc, char** argv) {
  // Chromium cannot sandbox a process running as root (containers, CI) and
  // refuses to start there unless told so.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Before the application object: shares the GL contexts. The web engine
  // itself starts only when the first web page asks for a web view.
  QtWebEngineQuick::initialize();
  return pellbrook::runPellbrookApp(argc, argv);
}
