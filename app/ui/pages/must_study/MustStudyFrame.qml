import QtQuick
import Pellbrook

// Centres its content at the top, no wider than `maximumWidth`, with side
// margins by the window's width (32, 24 or 16).
Item {
    id: frame
    property real maximumWidth: 1080
    property real windowWidth: width
    default property alias content: column.data
    readonly property real margin: MustStudyLayout.frameMargin(windowWidth)

    implicitHeight: column.implicitHeight
    Column {
        id: column
        width: Math.min(frame.maximumWidth, Math.max(0, frame.width - 2 * frame.margin))
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacingLarge
    }
}
