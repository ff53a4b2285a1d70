import QtQuick
import QtQuick.Controls
import Pellbrook

// The account pages' plain bar: the title centred on the page colour and the
// back arrow when a page lies beneath. The window's title bar takes its colours.
Rectangle {
    id: bar
    property string title
    property AppRouter router
    readonly property bool canGoBack: router !== null && router.canPop

    implicitHeight: 56
    color: Theme.pageBackground

    DesktopWindowChromeStyle {
        backgroundColor: bar.color
        foregroundColor: Theme.onSurface
    }
    WindowDragArea { anchors.fill: parent }

    AppBarBackButton {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.canGoBack
        iconColor: Theme.onSurface
        router: bar.router
    }
    Label {
        anchors.centerIn: parent
        text: bar.title
        font.pixelSize: 19
        font.weight: Font.Medium
        color: Theme.onSurface
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.outlineVariant
        opacity: 0.6
    }
}
