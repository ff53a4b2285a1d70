#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace pellbrook {

class StartupHost;

// The entry routine: binds Qt, installs the page-build error view, sets up the
// desktop window and runs the start-up host. Returns the process exit code.
int runPellbrookApp(int argc, char** argv);

// The application's names and control style; before the first window.
void setAppIdentity();
// Loads the app's window (hidden) into `engine` and hands `host` its first
// frame and its frame scheduler; null when the window does not load. The
// caller sets the window up (initDesktopWindow) and starts `host`.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, StartupHost& host);

}  // namespace pellbrook
