#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include "app_bootstrap/run_app.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

int main(int argc, char** argv) {
  // Chromium cannot sandbox a process running as root (containers, CI) and
  // refuses to start there unless told so.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // The web engine is not linked: its libraries load with the QtWebEngine QML
  // import when the first web page is shown. What it needs before the
  // application object exists is set here, as QtWebEngineQuick::initialize()
  // would set it: GL contexts shared with it, and a GL-family scene graph.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  const auto api = QQuickWindow::graphicsApi();
  if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
      api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  }
  return pellbrook::runPellbrookApp(argc, argv);
}
