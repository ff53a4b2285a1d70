import QtQuick
import Pellbrook

// Gives the window's title bar these colours while the part it sits in is
// current (shown, not in a hidden branch or under another page). App bars
// place one inside themselves; it draws nothing.
Item {
    id: chromeStyle
    property alias backgroundColor: registrar.background
    property alias foregroundColor: registrar.foreground
    // Kept for symmetry with the title bar's buttons; they stay transparent.
    property color buttonBackgroundColor: "transparent"
    property alias buttonHoverColor: registrar.buttonHoverColor

    width: 0
    height: 0

    DesktopWindowChromeRegistrar {
        id: registrar
        active: chromeStyle.visible
    }
}
