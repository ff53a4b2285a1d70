import QtQuick
import QtQuick.Controls
import Pellbrook

// One figure of a request (votes, comments, views): its icon and the figure
// beside it, both in `tone`.
Row {
    id: figure
    property string iconName
    property real iconSize: 18
    property string text
    property color tone: Theme.onSurfaceVariant
    spacing: Theme.spacingTiny
    Icon { name: figure.iconName; size: figure.iconSize; color: figure.tone }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: figure.text
        font.pixelSize: Theme.fontSizeSmall
        color: figure.tone
    }
}
