import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The feature-request wall: the bar with "+", the three orders, and the
// requests page by page with a footer that says whether more follow.
Item {
    id: page
    objectName: "featureRequestListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    FeatureRequestListPageModel {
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
            title: "需求墙"
            IconButton {
                objectName: "addRequestButton"
                iconName: "add"
                label: "添加需求"
                iconColor: bar.iconColor
                onClicked: vm.addRequest()
            }
        }

        Row {
            id: sortBar
            objectName: "sortBar"
            anchors { top: bar.bottom; topMargin: Theme.spacingMedium; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.readingWidth)
            spacing: Theme.spacingSmall
            Repeater {
                model: vm.sortChoices
                ChoiceChip {
                    objectName: "sort-" + modelData.key
                    text: modelData.label
                    selected: modelData.key === vm.sortBy
                    onClicked: vm.chooseSort(modelData.key)
                }
            }
        }

        AsyncValueView {
            anchors { top: sortBar.bottom; topMargin: Theme.spacingMedium; left: parent.left; right: parent.right
                      bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText
            canRetry: true
            onRetry: vm.retry()
            emptyIcon: "inbox"
            emptyTitle: "暂无需求"

            ListView {
                id: list
                objectName: "requestList"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacingMedium
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: vm.rows
                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)
                onContentYChanged: vm.scrolled(contentY - originY, Math.max(0, contentHeight - height))

                // `modelData` as a required property: a row that changes (a vote)
                // reaches the card at once, not only when the delegate is made again.
                delegate: Item {
                    required property var modelData
                    width: list.width
                    height: card.implicitHeight
                    FeatureRequestCard {
                        id: card
                        objectName: "requestCard-" + modelData.id
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        request: modelData
                        onClicked: vm.openRequest(modelData.id)
                        onVoteClicked: vm.vote(modelData.id)
                    }
                }

                footer: Item {
                    objectName: "listFooter"
                    width: list.width
                    height: 64
                    Row {
                        anchors.centerIn: parent
                        spacing: Theme.spacingSmall
                        visible: vm.footer === "loading"
                        Spinner { size: 18; running: parent.visible; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: "加载中..."; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: vm.footer === "end"
                        text: "没有更多了"
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onSurfaceVariant
                    }
                    Row {
                        anchors.centerIn: parent
                        visible: vm.footer === "failed"
                        spacing: Theme.spacingSmall
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, list.columnWidth - 120)
                            text: vm.moreErrorText
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.failure
                            elide: Text.ElideRight
                        }
                        TextButton {
                            objectName: "footerRetry"
                            text: "重试"
                            iconName: "refresh"
                            onClicked: vm.retryMore()
                        }
                    }
                }
            }
        }
    }
}
