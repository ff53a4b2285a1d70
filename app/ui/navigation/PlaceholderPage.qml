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

    SimpleAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.arguments && page.arguments.title ? page.arguments.title : page.pageName
        router: page.router
    }
    ColumnLayout {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 24 }
        spacing: 12
        Label { text: "即将推出"; font.pixelSize: 22; font.bold: true; color: "#1D1B20" }
        Label { text: page.pageName; font.pixelSize: 14; color: "#49454F" }
        Repeater {
            model: page.arguments ? Object.keys(page.arguments) : []
            delegate: Label {
                required property string modelData
                text: modelData + ": " + JSON.stringify(page.arguments[modelData])
                font.pixelSize: 13
                color: "#49454F"
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
        }
        Item { Layout.fillHeight: true }
    }
}
