import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The form's main button: disabled with a spinner in place of its text while busy.
Button {
    id: button
    property bool busy: false
    property color fill: Theme.primary
    Layout.fillWidth: true
    implicitHeight: 48
    enabled: !busy
    background: Rectangle {
        radius: Theme.cornerRadius
        color: button.fill
        opacity: button.enabled ? 1 : 0.55
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            text: button.text
            font.pixelSize: 16
            font.bold: true
            color: Theme.onPrimary
            opacity: button.busy ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 28
            height: 28
            running: button.busy
            opacity: button.busy ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 180 } }
        }
    }
}
