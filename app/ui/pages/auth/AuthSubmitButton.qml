import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// The full-width submit button; while `busy` it shows a small white spinner
// in place of its label and takes no presses.
Button {
    id: button
    property bool busy: false
    implicitHeight: 52
    enabled: !busy
    hoverEnabled: true

    background: Rectangle {
        radius: 26
        color: Theme.primary
        opacity: button.enabled || button.busy ? (button.down ? 0.85 : 1) : 0.5
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font.pixelSize: 17
            font.weight: Font.Medium
            color: Theme.onPrimary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 24
            height: 24
            Material.accent: "white"
        }
    }
}
