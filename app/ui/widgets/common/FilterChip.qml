import QtQuick
import QtQuick.Controls
import Pellbrook

// One choice of a filter row: filled in the accent colour when `selected`,
// else a quiet grey. In the Tab order with a focus ring; Enter and Space press it.
AbstractButton {
    id: control
    property bool selected: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: Theme.spacingMedium
    rightPadding: Theme.spacingMedium
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: Theme.fontSizeSmall
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: selected

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    contentItem: Label {
        text: control.text
        font: control.font
        color: control.selected ? Theme.onAccent : Theme.onSurfaceVariant
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 32
        radius: height / 2
        color: control.selected ? Theme.accent : Theme.surfaceContainerHighest
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.withAlpha(control.selected ? Theme.onAccent : Theme.onSurface,
                                   control.down ? 0.12 : (control.hovered ? 0.06 : 0))
        }
        FocusRing { target: control; targetRadius: height / 2 }
    }
}
