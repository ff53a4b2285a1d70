import QtQuick
import QtQuick.Controls
import Pellbrook

// The button of a screen's main action, filled with `fillColor`. Drawn from
// plain shapes: the style's raised button is a shadowed layer that the
// software scene graph leaves out, which left light text on nothing.
// `contentItem` may be replaced (an icon and a label); `textColor` is for it.
Button {
    id: control
    property color fillColor: Theme.primary
    property color textColor: Theme.onPrimary
    hoverEnabled: true
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Label {
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 88
        implicitHeight: 36
        radius: 8
        color: control.down ? Qt.darker(control.fillColor, 1.15)
                            : control.hovered ? Qt.lighter(control.fillColor, 1.08) : control.fillColor
        opacity: control.enabled ? 1 : 0.45
    }
}
