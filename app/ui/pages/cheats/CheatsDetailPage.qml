import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "秘籍详情": the article's body in a scrolling column, and a bar with its
// views, its likes and the like button (busy while its request runs).
Item {
    id: page
    objectName: "cheatsDetailPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    CheatsDetailPageModel {
        id: vm
        route: page.route
        cheatId: page.arguments.cheatId || ""
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: vm.status === "ready" ? vm.title : "秘籍详情"
            showBack: true
        }

        AsyncValueView {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText

            Item {
                anchors.fill: parent

                Label {
                    objectName: "emptyBody"
                    anchors.centerIn: bodyArea
                    visible: vm.body === ""
                    text: "暂无内容"
                    font.pixelSize: Theme.fontSizeSubtitle
                    color: Theme.onSurfaceVariant
                }

                ScrollColumn {
                    id: bodyArea
                    anchors { top: parent.top; left: parent.left; right: parent.right; bottom: footer.top }
                    visible: vm.body !== ""
                    CheatContentView {
                        objectName: "cheatBody"
                        width: parent.width
                        body: vm.body
                        html: vm.bodyIsHtml
                    }
                }

                Rectangle {
                    id: footer
                    objectName: "cheatFooter"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: 56
                    color: Theme.cardColor
                    Rectangle {
                        anchors { left: parent.left; right: parent.right; top: parent.top }
                        height: 1
                        color: Theme.outlineVariant
                    }
                    RowLayout {
                        anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingSmall }
                        spacing: Theme.spacingTiny
                        Icon { name: "visibility"; size: 18; color: Theme.onSurfaceVariant }
                        Label {
                            objectName: "viewCount"
                            text: vm.viewText
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurfaceVariant
                        }
                        Item { implicitWidth: Theme.spacingLarge }
                        Icon { name: "favorite_border"; size: 18; color: Theme.onSurfaceVariant }
                        Label {
                            objectName: "likeCount"
                            text: vm.likeText
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurfaceVariant
                        }
                        Item { Layout.fillWidth: true }
                        Spinner {
                            size: 18
                            running: vm.liking
                            visible: running
                        }
                        IconButton {
                            objectName: "likeButton"
                            iconName: vm.liked ? "favorite" : "favorite_border"
                            label: vm.liked ? "取消点赞" : "点赞"
                            iconColor: vm.liked ? Theme.failure : Theme.onSurfaceVariant
                            enabled: !vm.liking
                            onClicked: vm.toggleLike()
                        }
                    }
                }
            }
        }
    }
}
