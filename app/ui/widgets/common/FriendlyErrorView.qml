import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A full-page error with an icon, a title, the friendly message and "重试".
Item {
    id: root
    property string errorText
    property string title
    signal retry()
    property bool retryEnabled: true

    readonly property var info: ErrorPresenter.viewInfo(errorText, title)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 104; height: 104; radius: 52
            color: Qt.rgba(root.info.color.r, root.info.color.g, root.info.color.b, 0.1)
            Icon { anchors.centerIn: parent; name: root.info.icon; size: 64; color: root.info.color }
        }
        Item { Layout.preferredHeight: 24 }
        Label {
            Layout.fillWidth: true
            text: root.info.title
            font.pixelSize: 20
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { Layout.preferredHeight: 12 }
        Label {
            Layout.fillWidth: true
            text: root.info.message
            font.pixelSize: 14
            color: "#757575"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { Layout.preferredHeight: 24 }
        FilledButton {
            Layout.alignment: Qt.AlignHCenter
            enabled: root.retryEnabled
            leftPadding: 24; rightPadding: 24; topPadding: 12; bottomPadding: 12
            contentItem: RowLayout {
                spacing: 8
                Icon { name: "refresh"; size: 18; color: Theme.onPrimary }
                Label { text: "重试"; color: Theme.onPrimary }
            }
            onClicked: root.retry()
        }
    }
}
