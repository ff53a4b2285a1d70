// The GL context the web engine shares its page textures through, made late
// (before the first web view) rather than with the application. Needs a real
// GL context, so this program runs on an X server (ctest starts it under
// xvfb-run) and not offscreen like the main suite; ctest runs each case in a
// process of its own, since the shared context is the process's.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <gtest/gtest.h>

#include "core/platform/web_view/web_engine_setup.h"

namespace pellbrook {
namespace {

// A window that has drawn, and its GL context.
class DrawnWindow {
 public:
  DrawnWindow() {
    window_.resize(240, 160);
    window_.show();
    for (int waited = 0; waited < 10000 && !window_.isSceneGraphInitialized(); waited += 20) QTest::qWait(20);
  }
  QOpenGLContext* glContext() {
    if (!window_.isSceneGraphInitialized()) return nullptr;
    return static_cast<QOpenGLContext*>(
        window_.rendererInterface()->getResource(&window_, QSGRendererInterface::OpenGLContextResource));
  }

 private:
  QQuickWindow window_;
};

TEST(WebEngineGlShare, JoinsTheShareGroupOfAWindowAlreadyDrawing) {
  ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "nothing may make it with the application";
  DrawnWindow window;
  QOpenGLContext* windowContext = window.glContext();
  ASSERT_NE(windowContext, nullptr);

  shareGlContextWithWebEngine();
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(shared, windowContext);
  EXPECT_TRUE(QOpenGLContext::areSharing(shared, windowContext));

  shareGlContextWithWebEngine();
  EXPECT_EQ(QOpenGLContext::globalShareContext(), shared) << "made once";
}

TEST(WebEngineGlShare, AWindowMadeLaterSharesWithTheContextMadeBeforeIt) {
  shareGlContextWithWebEngine();
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  ASSERT_NE(shared, nullptr);

  DrawnWindow window;
  QOpenGLContext* windowContext = window.glContext();
  ASSERT_NE(windowContext, nullptr);
  EXPECT_TRUE(QOpenGLContext::areSharing(shared, windowContext));
}

}  // namespace
}  // namespace pellbrook

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  ::testing::InitGoogleTest(&argc, argv);
  pellbrook::prepareForWebEngine();
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
