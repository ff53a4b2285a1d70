import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "消息": replies and likes, unread ones tinted, a page more near the end; a
// tap opens the question or the check-in day; a pull past the top loads again.
Item {
    id: page
    objectName: "messageListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    MessageListPageModel {
        id: vm
        route: page.route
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
            title: "消息"
            showBack: true
            RefreshButton { target: vm; busy: vm.refreshing; iconColor: bar.iconColor }
        }

        AsyncValueView {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText
            errorTitle: "消息加载失败"
            canRetry: true
            onRetry: vm.retry()
            emptyIcon: "mail_outline"
            emptyTitle: "暂无消息"

            Item {
                anchors.fill: parent

                Spinner {
                    objectName: "refreshSpinner"
                    anchors { top: parent.top; topMargin: Theme.spacingSmall; horizontalCenter: parent.horizontalCenter }
                    size: 22
                    z: 1
                    running: vm.refreshing
                    visible: running
                }

                ListView {
                    id: list
                    objectName: "messageList"
                    anchors.fill: parent
                    clip: true
                    topMargin: Theme.spacingMedium
                    bottomMargin: Theme.spacingLarge
                    boundsBehavior: Flickable.DragOverBounds
                    ScrollBar.vertical: ScrollBar {}
                    model: vm.rows
                    readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)
                    onDragEnded: vm.released(-(contentY - originY + topMargin))
                    onContentYChanged: vm.scrolled(contentHeight + originY - (contentY + height))
                    onHeightChanged: vm.scrolled(contentHeight + originY - (contentY + height))

                    delegate: Item {
                        width: list.width
                        height: item.implicitHeight
                        MessageRow {
                            id: item
                            objectName: "messageRow-" + index
                            x: (list.width - width) / 2
                            width: list.columnWidth
                            message: modelData
                            last: index === list.count - 1
                            onClicked: vm.open(index)
                        }
                    }

                    footer: Item {
                        objectName: "messageFooter"
                        width: list.width
                        height: vm.footer === "" ? 0 : 56
                        Spinner {
                            anchors.centerIn: parent
                            size: 22
                            running: vm.footer === "loading"
                        }
                        TextButton {
                            objectName: "retryMoreMessages"
                            anchors.centerIn: parent
                            visible: vm.footer === "failed"
                            text: "加载失败，重试"
                            onClicked: vm.retryMore()
                        }
                    }
                }
            }
        }
    }
}
