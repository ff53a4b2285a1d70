import QtQuick
import QtQuick.Controls
import Pellbrook

// The must-study pages' 44 × 44 square icon button: the icon in the given
// colour (the text colour when none), on the subtle fill when highlighted;
// without an action it is disabled. In the Tab order with a focus ring.
AbstractButton {
    id: control
    property string iconName
    property string label
    property var iconColor                 // undefined: the colors's text colour
    property bool highlighted: false
    readonly property var colors: Theme.mustStudy
    readonly property color resolvedColor: iconColor !== undefined ? iconColor : colors.text

    implicitWidth: 44
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    ToolTip.visible: hovered && label !== ""
    ToolTip.text: label
    ToolTip.delay: 500

    Keys.onReturnPressed: KeyActivation.press(control)
    Keys.onEnterPressed: KeyActivation.press(control)

    background: Rectangle {
        radius: Theme.radiusMedium
        color: control.highlighted ? control.colors.subtleFill
                                   : Theme.withAlpha(control.resolvedColor,
                                                     control.down ? 0.16 : (control.hovered ? 0.08 : 0))
        FocusRing { target: control; targetRadius: Theme.radiusMedium }
    }
    contentItem: Icon {
        name: control.iconName
        size: 22
        color: control.resolvedColor
        opacity: control.enabled ? 1 : 0.38
    }
}
