#include "core/platform/qml_engine_setup.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>

namespace pellbrook {
namespace {

// The application engine installs its file selector lazily, on its first load;
// a selector that came back then would read every QML file's source entry.
TEST(QmlEngineSetupTest, AnApplicationEngineLoadsWithoutAUrlInterceptor) {
  QQmlApplicationEngine engine;
  configureQmlEngine(engine);
  engine.loadData(QByteArrayLiteral("import QtQml\nQtObject {}"));
  ASSERT_EQ(engine.rootObjects().size(), 1);
  EXPECT_TRUE(engine.urlInterceptors().isEmpty());
}

}  // namespace
}  // namespace pellbrook
