#pragma once

class QQmlEngine;

namespace pellbrook {

// Makes the app's QML module (compiled into the binary's resources) importable
// as "Pellbrook". Every engine the app or a test makes goes through this.
void configureQmlEngine(QQmlEngine& engine);

}  // namespace pellbrook
