import QtQuick
import QtQuick.Controls
import Pellbrook

// Only a centred text, no app bar ("课程不存在").
Item {
    property var arguments: ({})
    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: parent.arguments.text || ""
        font.pixelSize: Theme.fontSizeBodyLarge
        color: Theme.onSurfaceVariant
    }
}
