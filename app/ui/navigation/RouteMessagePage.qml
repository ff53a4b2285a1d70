import QtQuick
import QtQuick.Controls
import Pellbrook

// An app bar with the title over one centred message ("缺少必要的参数").
Item {
    id: page
    property var arguments: ({})
    property AppRouter router
    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.arguments.title || ""
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }
    Label {
        anchors { top: bar.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        text: page.arguments.message || ""
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font.pixelSize: Theme.fontSizeBodyLarge
    }
}
