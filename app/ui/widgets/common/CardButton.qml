import QtQuick
import QtQuick.Controls
import Pellbrook

// A card that is pressed as a whole (a subject, a chapter): the card's look
// with a hover tint, in the Tab order with a focus ring; Enter and Space
// press it. Put the card's content in `contentItem`.
AbstractButton {
    id: control
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: Theme.spacingLarge
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    background: Rectangle {
        radius: Theme.radiusMedium
        color: Theme.cardColor
        border.width: 1
        border.color: control.hovered ? Theme.outline : Theme.outlineVariant
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.withAlpha(Theme.onSurface, control.down ? 0.10 : (control.hovered ? 0.04 : 0))
        }
        FocusRing { target: control }
    }
}
