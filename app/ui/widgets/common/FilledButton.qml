import QtQuick
import QtQuick.Controls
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
    font.pixelSize: Theme.fontSizeBody
    font.weight: Font.Medium
    leftPadding: Theme.spacingXLarge
    rightPadding: Theme.spacingXLarge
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
        spacing: Theme.spacingSmall
        spinnerSize: 26
        disabledOpacity: 0.7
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
