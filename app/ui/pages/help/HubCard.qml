import QtQuick
import QtQuick.Layouts
import Pellbrook

// A card of the help hub: the hub's surface with a one-pixel edge, its
// children stacked in a column.
Rectangle {
    id: card
    required property var hub
    default property alias content: column.data
    implicitHeight: column.implicitHeight
    radius: 16
    color: hub.surface
    border.width: 1
    border.color: hub.border

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 0
    }
}
