import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The video player: the web player in the shared web view on the player's
// near-black, a spinner while it loads, a notice when it cannot play here.
Item {
    id: page
    objectName: "tencentVideoPlayerPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    TencentVideoPlayerPageModel {
        id: vm
        route: page.route
        fileId: page.arguments.fileId || ""
        title: page.arguments.title || "视频播放"
        appId: page.arguments.appId || ""
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.videoPlayerBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: vm.title
            showBack: true
            centerTitle: false
        }

        Item {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            WebViewHost {
                objectName: "playerWeb"
                anchors.fill: parent
                visible: vm.status !== "error"
                view: vm.webView
            }
            Spinner {
                anchors.centerIn: parent
                visible: vm.status === "loading"
            }
            Label {
                objectName: "playerError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacingXLarge, 420)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: vm.status === "error"
                text: vm.errorText
                color: Theme.videoPlayerText
                font.pixelSize: Theme.fontSizeBodyLarge
            }
        }
    }
}
