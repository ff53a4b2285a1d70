import QtQuick
import QtQuick.Controls
import Pellbrook

// A round button showing one icon, named for assistive technology and in a
// tool tip by `label`. In the Tab order with a focus ring (`focusPolicy` may
// keep it out of the pointer's focus); Enter and Space press it.
AbstractButton {
    id: control
    property string iconName
    property string label
    property color iconColor: Theme.onSurfaceVariant
    property real iconSize: 22
    property bool showToolTip: true

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    ToolTip.visible: showToolTip && hovered && label !== ""
    ToolTip.text: label
    ToolTip.delay: 500

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    background: Rectangle {
        radius: width / 2
        color: Theme.withAlpha(control.iconColor, control.down ? 0.18 : (control.hovered ? 0.10 : 0))
        Behavior on color { ColorAnimation { duration: 150 } }
        // The icon's colour is legible where the button sits: so is the ring.
        FocusRing { target: control; targetRadius: control.width / 2; ringColor: control.iconColor }
    }
    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
        opacity: control.enabled ? 1 : 0.38
    }
}
