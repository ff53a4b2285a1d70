import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Stands in for a page that is not built yet: its name and the arguments the
// route resolved for it.
Item {
    id: page
    objectName: "placeholderPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.arguments && page.arguments.title ? page.arguments.title : page.pageName
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }
    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: Theme.spacingMedium
        Label { text: "即将推出"; font.pixelSize: 22; font.bold: true; color: Theme.onSurface }
        Label { text: page.pageName; font.pixelSize: 14; color: Theme.onSurfaceVariant }
        Repeater {
            model: page.arguments ? Object.keys(page.arguments) : []
            delegate: Label {
                required property string modelData
                text: modelData + ": " + JSON.stringify(page.arguments[modelData])
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
        }
    }
}
