import QtQuick
import QtQuick.Controls
import Pellbrook

// An app bar with the title over one centred message ("缺少必要的参数").
Item {
    id: page
    property var arguments: ({})
    property AppRouter router
    SimpleAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.arguments.title || ""
        router: page.router
    }
    Label {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        text: page.arguments.message || ""
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#49454F"
        font.pixelSize: 15
    }
}
