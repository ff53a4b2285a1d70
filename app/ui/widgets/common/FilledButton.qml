import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// The button of a screen's main action, filled with `fillColor`. Drawn from
// plain shapes: the style's raised button is a shadowed layer that the
// software scene graph leaves out, which left light text on nothing.
// While `busy` a spinner stands in for the label and presses are refused.
// `contentItem` may be replaced (an icon and a label); `textColor` is for it.
// In the Tab order with a focus ring; Enter and Space press it.
Button {
    id: control
    property color fillColor: Theme.accent
    property color textColor: Theme.onAccent
    property real cornerRadius: Theme.radiusMedium
    property bool busy: false
    property string iconName
    enabled: !busy
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: 14
    font.weight: Font.Medium
    leftPadding: Theme.spacingXLarge
    rightPadding: Theme.spacingXLarge
    topPadding: Theme.spacingMedium
    bottomPadding: Theme.spacingMedium
    Accessible.name: text

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    contentItem: Item {
        // From the label's own width: the row's may be cut to fit the button.
        implicitWidth: label.implicitWidth + (control.iconName !== "" ? 18 + row.spacing : 0)
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.spacingSmall
            opacity: control.busy ? 0 : (control.enabled ? 1 : 0.7)
            Icon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: 18
                color: control.textColor
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.availableWidth
                                - (control.iconName !== "" ? 18 + row.spacing : 0))
                text: control.text
                font: control.font
                color: control.textColor
                elide: Text.ElideRight
            }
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
        implicitHeight: 40
        radius: control.cornerRadius
        color: control.down ? Qt.darker(control.fillColor, 1.15)
                            : control.hovered ? Qt.lighter(control.fillColor, 1.08) : control.fillColor
        opacity: control.enabled || control.busy ? 1 : 0.45
        FocusRing { target: control; targetRadius: control.cornerRadius }
    }
}
