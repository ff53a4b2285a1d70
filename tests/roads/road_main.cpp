// The roads' entry: the application object as the executable makes it, on the
// offscreen platform, with every QML fault recorded. Each road runs in a
// process of its own (one CTest test per road), so a crash fails that road.
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

#include "api_server_kit/test_tls.h"
#include "app_bootstrap/run_app.h"
#include "core/platform/web_view/web_engine_setup.h"
#include "roads/road.h"
#include "support/file_server_host.h"

Q_IMPORT_QML_PLUGIN(PellbrookPlugin)

namespace {

// A road that crashes says where, then dies as it would have.
void reportCrash(int signal) {
#if defined(__GLIBC__)
  const char* name = signal == SIGSEGV ? "SIGSEGV" : signal == SIGABRT ? "SIGABRT" : "a fatal signal";
  const char* head = "\nthe road crashed: ";
  (void)!write(STDERR_FILENO, head, std::strlen(head));
  (void)!write(STDERR_FILENO, name, std::strlen(name));
  (void)!write(STDERR_FILENO, "\n", 1);
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
#endif
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  pellbrook::roads::installFaultCatcher();
  std::signal(SIGSEGV, reportCrash);
  std::signal(SIGABRT, reportCrash);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Pages show at once: a road waits for what it needs, never for an animation.
  if (qEnvironmentVariableIsEmpty("PELLBROOK_REDUCED_MOTION")) qputenv("PELLBROOK_REDUCED_MOTION", "1");
  // Chromium runs headless, often as root in CI.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                                            " --ignore-certificate-errors-spki-list=" +
                                            pellbrook::apiserver::kTestTlsSpkiPin);
  // Web pages of the file server's host load from this machine only.
  pellbrook::test::mapFileServerHostToLocalPort();
  pellbrook::prepareForWebEngine();
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  pellbrook::setAppIdentity();
  return RUN_ALL_TESTS();
}
