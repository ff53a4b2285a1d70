import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

Item {
    id: page
    property var arguments: ({})
    property AppRouter router
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        spacing: Theme.spacingMedium
        Icon { Layout.alignment: Qt.AlignHCenter; name: "explore_off"; size: 56; color: Theme.onSurfaceVariant }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "页面不存在"
            font.pixelSize: Theme.fontSizeTitleLarge
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            text: page.arguments && page.arguments.location ? page.arguments.location : ""
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            Layout.alignment: Qt.AlignHCenter
            text: "返回首页"
            onClicked: if (page.router) page.router.go("/home")
        }
    }
}
