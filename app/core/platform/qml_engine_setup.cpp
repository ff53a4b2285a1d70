#include "core/platform/qml_engine_setup.h"

#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlFileSelector>

namespace pellbrook {

void configureQmlEngine(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  // The app has no "+selector" variants of its files. The file selector that
  // QQmlApplicationEngine installs would still look for them before every QML
  // file is loaded, and each lookup reads the file's resource entry, which
  // pulls most of the executable's QML sources into memory although only
  // their compiled form is ever used. The application engine installs it on
  // its first load, or when asked for it, as here; then it is the engine's
  // only interceptor (a plain QQmlEngine has none), and its interceptor is
  // private, so all go.
  QQmlFileSelector::get(&engine);
  const auto interceptors = engine.urlInterceptors();
  for (QQmlAbstractUrlInterceptor* interceptor : interceptors) engine.removeUrlInterceptor(interceptor);
}

}  // namespace pellbrook
