import QtQuick
import Pellbrook

// Wraps a page that adds buttons to the window's title bar (left of the
// window buttons) and may colour it, while the page is current.
Item {
    id: overlay
    default property alias page: pageArea.data
    property alias actions: registrar.actions
    property alias titleBarBackgroundColor: registrar.background
    property alias titleBarForegroundColor: registrar.foreground
    property alias buttonHoverColor: registrar.buttonHoverColor

    Item {
        id: pageArea
        anchors.fill: parent
    }

    DesktopWindowChromeRegistrar {
        id: registrar
        active: overlay.visible
    }
}
