import QtQuick
import QtQuick.Controls
import Pellbrook

// A choice chip: one of a few exclusive choices (a grouping, a filter). The
// selected chip is filled and carries a check mark. In the Tab order with a
// focus ring; Enter and Space choose it.
AbstractButton {
    id: control
    property bool selected: false
    // An icon before the text while not selected (a history term's search icon).
    property string iconName
    checkable: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected
    Accessible.name: text
    leftPadding: selected || iconName !== "" ? 8 : 14
    rightPadding: 14
    implicitHeight: 34
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    background: Rectangle {
        radius: Theme.radiusSmall
        color: control.selected ? Theme.secondaryContainer : "transparent"
        border.width: control.selected ? 0 : 1
        border.color: Theme.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.withAlpha(Theme.onSurface, control.down ? 0.12 : (control.hovered ? 0.06 : 0))
        }
        FocusRing { target: control; targetRadius: Theme.radiusSmall }
    }
    contentItem: Row {
        spacing: 4
        Icon {
            visible: control.selected || control.iconName !== ""
            name: control.selected ? "check" : control.iconName
            size: 18
            color: control.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: control.text
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.Medium
            color: control.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
