import QtQuick
import QtQuick.Controls
import Pellbrook

// A check box in the theme's colours. In the Tab order with a focus ring;
// Enter and Space toggle it.
CheckBox {
    id: control
    focusPolicy: Qt.StrongFocus

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3
        color: control.checked ? Theme.accent : "transparent"
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        opacity: control.enabled ? 1 : 0.38
        Icon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: Theme.onAccent
        }
        FocusRing { target: control; targetRadius: parent.radius }
    }
    contentItem: Label {
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        text: control.text
        font: control.font
        color: Theme.onSurface
    }
}
