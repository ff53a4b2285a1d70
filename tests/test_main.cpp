// Test entry: one GUI application object for the whole run (offscreen), so
// page models, timers, coroutines and QML can be driven without a screen.
#include <QGuiApplication>
#include <QQmlEngine>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include "api_server_kit/test_tls.h"
#include "support/file_server_host.h"
#include "support/kill_at_step/kill_at_step.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

int main(int argc, char** argv) {
  // A helper run of a crash test does its one job and ends.
  pellbrook::test::runHelperJobIfAsked();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The web pages' tests run Chromium headless, often as root in CI.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  // Pages served by the test servers' TLS listener load with its throw-away
  // certificate, and only with it; appended whatever flags the caller set.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                            " --ignore-certificate-errors-spki-list=" +
                                            pellbrook::apiserver::kTestTlsSpkiPin);
  // Pages on the file server's host (https, port 443) come from a TLS listener
  // a test starts on this port; every test process has its own.
  pellbrook::test::mapFileServerHostToLocalPort();
  ::testing::InitGoogleTest(&argc, argv);
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("pellbrook-tests"));
  return RUN_ALL_TESTS();
}
