#pragma once

class QQmlEngine;

namespace pellbrook {

// Makes the app's QML module (compiled into the binary's resources) importable
// as "Pellbrook", and takes out the file selector: the app has no per-platform
// variants of its QML. Every engine the app or a test makes goes through this.
void configureQmlEngine(QQmlEngine& engine);

}  // namespace pellbrook
