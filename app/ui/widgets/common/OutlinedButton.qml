import QtQuick
import QtQuick.Controls
import Pellbrook

// A secondary action in an outlined box, in the action's colour. In the Tab
// order with a focus ring; Enter and Space press it.
Button {
    id: control
    property color textColor: Theme.accent
    property string iconName
    property bool busy: false
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontSizeBody
    font.weight: Font.Medium
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    // As tall as a FilledButton beside it.
    topPadding: Theme.spacingMedium
    bottomPadding: Theme.spacingMedium
    Accessible.name: text

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    contentItem: ButtonContent {
        button: control
        iconName: control.iconName
        color: control.textColor
        busy: control.busy
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Theme.radiusMedium
        color: Theme.withAlpha(control.textColor, control.down ? 0.16 : (control.hovered ? 0.08 : 0))
        border.width: 1
        border.color: control.enabled ? Theme.outline : Theme.outlineVariant
        FocusRing { target: control }
    }
}
