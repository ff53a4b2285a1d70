/*
 * Prepares the web engine, then runs the app and returns its exit code.
 */
#include <QtQml/qqmlextensionplugin.h>

#include "app_bootstrap/run_app.h"
#include "core/platform/web_view/web_engine_setup.h"

// A statically linked QML plugin needs this import to be linked in and registered.
Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

int main(int argc, char** argv) {
  pellbrook::prepareForWebEngine();
  return pellbrook::runPellbrookApp(argc, argv);
}
