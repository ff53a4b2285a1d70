import QtQuick
import Pellbrook

// A must-study card: radius 8, filled with `fillColor` (the surface when
// none), bordered, with a soft shadow; its content laid out with `padding`.
Item {
    id: surface
    property var fillColor
    property real padding: Theme.spacingLarge
    default property alias content: inner.data
    readonly property var colors: Theme.mustStudy

    implicitHeight: inner.childrenRect.height + 2 * padding

    Rectangle {
        anchors { fill: parent; topMargin: 2; leftMargin: 1; rightMargin: -1; bottomMargin: -2 }
        radius: 9
        color: Theme.withAlpha(surface.colors.text, 0.05)
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: surface.fillColor !== undefined ? surface.fillColor : surface.colors.surface
        border.width: 1
        border.color: surface.colors.border
    }
    Item {
        id: inner
        anchors { fill: parent; margins: surface.padding }
    }
}
