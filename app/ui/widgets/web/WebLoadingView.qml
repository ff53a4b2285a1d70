import QtQuick
import QtQuick.Controls
import Pellbrook

// A spinner over the page's background with a line of text below it.
Rectangle {
    id: loading
    property string text
    property color textColor: Theme.onSurfaceVariant
    color: Theme.surface
    // Nothing under the loading view takes the pointer.
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Column {
        anchors.centerIn: parent
        spacing: 16
        Spinner { anchors.horizontalCenter: parent.horizontalCenter; running: loading.visible }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: loading.text
            color: loading.textColor
            font.pixelSize: Theme.fontSizeBody
        }
    }
}
