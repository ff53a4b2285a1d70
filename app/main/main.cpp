#include <QtQml/qqmlextensionplugin.h>

#include "app_bootstrap/run_app.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

int main(int argc, char** argv) { return pellbrook::runPellbrookApp(argc, argv); }
