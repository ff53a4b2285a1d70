import QtQuick
import QtQuick.Controls
import Pellbrook

// A flat button whose label is the action's colour: links ("忘记密码？",
// "立即注册"), secondary actions and dialog buttons. In the Tab order with a
// focus ring; Enter and Space press it.
Button {
    id: control
    property color textColor: Theme.accent
    property string iconName
    // While set a spinner stands in for the label and presses are refused.
    property bool busy: false
    flat: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.pixelSize: Theme.fontSizeBody
    font.weight: Font.Medium
    leftPadding: Theme.spacingMedium
    rightPadding: Theme.spacingMedium
    topPadding: Theme.spacingSmall
    bottomPadding: Theme.spacingSmall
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
        implicitWidth: 48
        implicitHeight: 36
        radius: Theme.radiusMedium
        color: Theme.withAlpha(control.textColor, control.down ? 0.16 : (control.hovered ? 0.08 : 0))
        FocusRing { target: control }
    }
}
