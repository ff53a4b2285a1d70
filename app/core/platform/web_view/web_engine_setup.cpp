#include "core/platform/web_view/web_engine_setup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>

#include <memory>
#include <utility>

#include <unistd.h>

#include "utils/log_utils.h"

// Qt's setter of the context that QOpenGLContext::globalShareContext() returns;
// exported for the modules that make that context late (the web engine's own
// initialisation uses it alike).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace pellbrook {

void prepareForWebEngine() {
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  const auto api = QQuickWindow::graphicsApi();
  if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan &&
      api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  }
}

namespace {

QOpenGLContext* glContextOfAWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    if (!quickWindow || !quickWindow->isSceneGraphInitialized()) continue;
    QSGRendererInterface* renderer = quickWindow->rendererInterface();
    if (!renderer || renderer->graphicsApi() != QSGRendererInterface::OpenGL) continue;
    auto* context = static_cast<QOpenGLContext*>(
        renderer->getResource(quickWindow, QSGRendererInterface::OpenGLContextResource));
    if (context) return context;
  }
  return nullptr;
}

}  // namespace

void shareGlContextWithWebEngine() {
  // Tried once: a driver that refused cannot be asked again with any gain.
  static bool tried = false;
  if (std::exchange(tried, true) || QOpenGLContext::globalShareContext()) return;
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(QSurfaceFormat::defaultFormat());
  QOpenGLContext* windowContext = glContextOfAWindow();
  if (windowContext) {
    context->setShareContext(windowContext);
    context->setScreen(windowContext->screen());
  }
  if (!context->create()) {
    LogUtils::log(QStringLiteral("⚠️ [WebView] 无法创建与网页引擎共享的 GL 上下文，网页将不使用 GPU 合成"));
    return;
  }
  if (windowContext && !QOpenGLContext::areSharing(context.get(), windowContext)) {
    LogUtils::log(QStringLiteral("⚠️ [WebView] 窗口的 GL 上下文不能共享，网页将不使用 GPU 合成"));
    return;
  }
  // Dropped at exit, after the engine's own clean-up (registered later, run earlier).
  static QOpenGLContext* made = nullptr;
  made = context.release();
  qt_gl_set_global_share_context(made);
  qAddPostRoutine([] {
    if (QOpenGLContext::globalShareContext() == made) qt_gl_set_global_share_context(nullptr);
    delete std::exchange(made, nullptr);
  });
}

}  // namespace pellbrook
