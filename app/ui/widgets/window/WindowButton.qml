import QtQuick
import QtQuick.Controls
import Pellbrook

// One title-bar button: 36 × 36 with 6 px corners, a 16 px icon; the
// background follows the pointer over 200 ms; announced by its label.
AbstractButton {
    id: button
    property string iconName
    property real iconSize: 16
    property string label
    property color iconColor
    property var hoverIconColor      // undefined: the icon colour
    property color backgroundColor: "transparent"
    property color hoverBackgroundColor
    property bool tooltip: false

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: label

    ToolTip.visible: tooltip && hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600

    background: Rectangle {
        radius: 6
        color: button.hovered ? button.hoverBackgroundColor : button.backgroundColor
        Behavior on color { ColorAnimation { duration: 200 } }

        // A short ripple-like flash on a press.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.iconColor
            opacity: button.pressed ? 0.16 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }
    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.hovered && button.hoverIconColor !== undefined ? button.hoverIconColor : button.iconColor
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
