import QtQuick
import QtQuick.Controls
import Pellbrook

// One choice of a group: the selected chip is filled with the primary colour
// and its text semi-bold; the change of look eases out over 180 ms. In the
// Tab order with a focus ring; Enter and Space choose it.
AbstractButton {
    id: chip
    property bool selected: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacingSmall
    bottomPadding: Theme.spacingSmall
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Accessible.name: text

    Keys.onReturnPressed: KeyActivation.press(chip)
    Keys.onEnterPressed: KeyActivation.press(chip)

    contentItem: Label {
        text: chip.text
        font.pixelSize: 14
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
        color: chip.selected ? Theme.onAccent : Theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    background: Rectangle {
        implicitHeight: 34
        radius: height / 2
        color: chip.selected ? Theme.accent
                             : Theme.withAlpha(Theme.onSurface, chip.down ? 0.10 : (chip.hovered ? 0.05 : 0))
        border.width: chip.selected ? 0 : 1
        border.color: Theme.outline
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        FocusRing { target: chip }
    }
}
