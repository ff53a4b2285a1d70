import QtQuick
import QtQuick.Controls
import Pellbrook

// "练习结果": no practice hands its results to this page yet, so it says so.
Item {
    id: page
    objectName: "practiceResultsPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "练习结果"
        showBack: true
        router: page.router
    }
    Label {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        text: "没有可用的练习结果。"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Theme.fontSizeSubtitle
        color: Theme.onSurfaceVariant
    }
}
