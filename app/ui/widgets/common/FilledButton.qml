import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// The button of a screen's main action, filled with `fillColor`. Drawn from
// plain shapes: the style's raised button is a shadowed layer that the
// software scene graph leaves out, which left light text on nothing.
// While `busy` a spinner stands in for the label and presses are refused.
// `contentItem` may be replaced (an icon and a label); `textColor` is for it.
Button {
    id: control
    property color fillColor: Theme.primary
    property color textColor: Theme.onPrimary
    property real cornerRadius: 8
    property bool busy: false
    enabled: !busy
    hoverEnabled: true
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.fill: parent
            text: control.text
            font: control.font
            color: control.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            opacity: control.busy ? 0 : 1
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 26
            height: 26
            visible: control.busy
            running: control.busy
            Material.accent: control.textColor
        }
    }
    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 36
        radius: control.cornerRadius
        color: control.down ? Qt.darker(control.fillColor, 1.15)
                            : control.hovered ? Qt.lighter(control.fillColor, 1.08) : control.fillColor
        opacity: control.enabled || control.busy ? 1 : 0.45
    }
}
