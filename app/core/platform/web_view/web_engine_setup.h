#pragma once

namespace pellbrook {

// The web engine is not linked: its libraries load with the QtWebEngine QML
// import when the first web page is shown. What it needs before the
// application object exists is set here, as QtWebEngineQuick::initialize()
// would set it: GL contexts shared with it, and a GL-family scene graph; and,
// for a process running as root (containers, CI), which Chromium cannot
// sandbox, the sandbox off unless the environment says otherwise.
// Call before the QGuiApplication is made.
void prepareForWebEngine();

}  // namespace pellbrook
