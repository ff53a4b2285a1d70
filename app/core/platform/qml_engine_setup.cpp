#include "core/platform/qml_engine_setup.h"

#include <QQmlEngine>

namespace pellbrook {

void configureQmlEngine(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/")); }

}  // namespace pellbrook
