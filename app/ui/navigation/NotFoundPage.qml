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
        spacing: 12
        Icon { Layout.alignment: Qt.AlignHCenter; name: "explore_off"; size: 56; color: "#79747E" }
        Label { Layout.alignment: Qt.AlignHCenter; text: "页面不存在"; font.pixelSize: 20; font.bold: true }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.arguments && page.arguments.location ? page.arguments.location : ""
            color: "#79747E"
        }
        FilledButton {
            Layout.alignment: Qt.AlignHCenter
            text: "返回首页"
            onClicked: if (page.router) page.router.go("/home")
        }
    }
}
