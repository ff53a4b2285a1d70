#include "app_bootstrap/run_app.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace pellbrook {
int runPellbrookApp(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.load(QUrl(QStringLiteral("qrc:/Pellbrook/app_bootstrap/Main.qml")));
  return app.exec();
}
}  // namespace pellbrook
