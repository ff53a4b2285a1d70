import QtQuick
import QtQuick.Controls
import Pellbrook

// A switch drawn from plain shapes: the Material handle is a shadowed item
// that the software scene graph leaves out, so the knob would vanish there.
// In the Tab order with a focus ring; Enter and Space toggle it.
Switch {
    id: control
    focusPolicy: Qt.StrongFocus

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Theme.accent : "transparent"
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        opacity: control.enabled ? 1 : 0.38
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            readonly property real inset: control.checked ? 4 : 6
            width: parent.height - 2 * inset
            height: width
            radius: width / 2
            x: control.checked ? parent.width - width - inset : inset
            y: inset
            color: control.checked ? Theme.onAccent : Theme.outline
            Behavior on x { enabled: !PageTransitions.reducedMotion; NumberAnimation { duration: 120 } }
        }
        FocusRing { target: control; targetRadius: parent.radius }
    }
}
