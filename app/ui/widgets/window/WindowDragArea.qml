import QtQuick
import Pellbrook

// Moves the window when dragged and reports double taps. The frame's own is
// active; the ones in app bars and page headers (activeInsideFrame off) only
// show their content, since the frame's bar is the window's one drag area.
Item {
    id: area
    default property alias content: holder.data
    property DesktopWindowFrameModel controller
    property bool activeInsideFrame: false
    signal doubleTapped()

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        anchors.fill: parent
        enabled: area.activeInsideFrame
        acceptedButtons: Qt.LeftButton
        property point pressedAt
        property bool dragging: false
        onPressed: mouse => { pressedAt = Qt.point(mouse.x, mouse.y); dragging = false }
        onPositionChanged: mouse => {
            if (dragging || !pressed) return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 4) return
            dragging = true
            if (area.controller) area.controller.startDragging()
        }
        onDoubleClicked: area.doubleTapped()
    }
}
