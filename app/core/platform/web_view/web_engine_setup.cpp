#include "core/platform/web_view/web_engine_setup.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <unistd.h>

namespace pellbrook {

void prepareForWebEngine() {
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  const auto api = QQuickWindow::graphicsApi();
  if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
      api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  }
}

}  // namespace pellbrook
