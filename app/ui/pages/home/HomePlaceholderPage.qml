import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Stands in for the main shell until it is built: the app's name and where the
// router is.
Item {
    id: page
    property AppRouter router
    readonly property string location: router ? router.location : ""

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "school"
            size: 56
            color: "#6750A4"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "青岚题库"
            font.pixelSize: 28
            font.bold: true
            color: "#1D1B20"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "软考刷题 · 章节练习 · 历年真题 · 模拟考试"
            font.pixelSize: 14
            color: "#49454F"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            objectName: "routerLocation"
            text: page.location
            font.pixelSize: 12
            color: "#79747E"
        }
    }
}
