import QtQuick
import QtQuick.Controls

// Only a centred text, no app bar ("课程不存在").
Item {
    property var arguments: ({})
    Label {
        anchors.centerIn: parent
        text: parent.arguments.text || ""
        font.pixelSize: 15
        color: "#49454F"
    }
}
