import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The root of one generation: the window frame around the privacy gate around
// the title bar and the current page.
Item {
    id: root
    objectName: "appRoot"
    property AppBootstrap bootstrap

    MyApp {
        id: app
        bootstrap: root.bootstrap
        onUpdateReadyToInstall: {
            updateDialog.service = app.windowsUpdateService()
            updateDialog.showOnce()
        }
    }

    Material.theme: Material.Light
    Material.primary: "#6750A4"
    Material.accent: "#6750A4"

    Rectangle {
        anchors.fill: parent
        color: "#FEF7FF"
    }

    PageHost {
        anchors.fill: parent
        sourceComponent: homePlaceholder
    }

    Component {
        id: homePlaceholder
        HomePlaceholderPage { location: app.router ? app.router.location : "" }
    }

    WindowsUpdateDialog { id: updateDialog }
}
