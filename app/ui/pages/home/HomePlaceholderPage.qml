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

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: column.implicitHeight + 56
        radius: 16
        color: Theme.surfaceContainerLow
        border.color: Theme.outlineVariant
        border.width: 1

        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                radius: 20
                color: Theme.primaryContainer
                Icon {
                    anchors.centerIn: parent
                    name: "school"
                    size: 40
                    color: Theme.onPrimaryContainer
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "青岚题库"
                font.pixelSize: 28
                font.bold: true
                color: Theme.onSurface
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "软考刷题 · 章节练习 · 历年真题 · 模拟考试"
                font.pixelSize: 14
                color: Theme.onSurfaceVariant
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                objectName: "routerLocation"
                text: page.location
                font.pixelSize: 12
                color: Theme.outline
            }
        }
    }
}
