#pragma once

namespace pellbrook {

// The web engine is not linked: its libraries load with the QtWebEngine QML
// import when the first web page is shown. What it needs before the
// application object exists is set here: a GL-family scene graph; and, for a
// process running as root (containers, CI), which Chromium cannot sandbox, the
// sandbox off unless the environment says otherwise.
// Call before the QGuiApplication is made.
void prepareForWebEngine();

// The engine draws its pages into GL textures of a context that shares with
// the application's "global share context", and the window draws them, so the
// two must be in one share group. Qt would make that context with the
// application object (Qt::AA_ShareOpenGLContexts), which costs a second GL
// context for the whole run, ~2.7 MB with a software renderer, though most
// runs never show a web page. It is made here instead, once, before the first
// web view: in the share group of a window already drawing with GL, or on its
// own when none is yet (windows made later share with it, as they would have).
// If the driver refuses to share with the window, no context is set and the
// engine composes its pages without GL, as with --disable-gpu. Tried once.
// Call on the GUI thread before the QtWebEngine import is first loaded.
void shareGlContextWithWebEngine();

}  // namespace pellbrook
