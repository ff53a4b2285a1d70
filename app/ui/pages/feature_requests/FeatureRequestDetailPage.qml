import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One request in full: its panel with the vote, the administrators' reply,
// the comments, and the comment bar below them. Only the app bar shows until
// the page is in.
Item {
    id: page
    objectName: "featureRequestDetailPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    FeatureRequestDetailPageModel {
        id: vm
        requestId: page.arguments.requestId || ""
        route: page.route
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "需求详情"
        showBack: true
        router: page.router
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: vm.started

        Spinner {
            anchors.centerIn: parent
            running: vm.status === "loading"
            visible: running
        }
        Label {
            objectName: "detailError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
            visible: vm.status === "error"
            text: vm.errorText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }

        ScrollColumn {
            id: panels
            anchors { top: parent.top; left: parent.left; right: parent.right; bottom: commentBar.top }
            visible: vm.status === "ready"
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge

            AppCard {
                objectName: "requestPanel"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingMedium
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingMedium
                        Label {
                            Layout.fillWidth: true
                            text: vm.detail.title || ""
                            font.pixelSize: Theme.fontSizeTitleLarge
                            font.bold: true
                            wrapMode: Text.Wrap
                            color: Theme.onSurface
                        }
                        FeatureRequestStatusChip {
                            Layout.alignment: Qt.AlignTop
                            status: vm.detail.status || 0
                            label: vm.detail.statusLabel || ""
                            onDetail: true
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: vm.detail.description || ""
                        font.pixelSize: Theme.fontSizeBodyLarge
                        lineHeight: 1.3
                        wrapMode: Text.Wrap
                        color: Theme.onSurface
                    }
                    FeatureRequestTagChips {
                        Layout.fillWidth: true
                        tags: vm.detail.tags || []
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.outlineVariant }
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: vm.detail.userName || ""
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                        Label {
                            text: vm.detail.timeText || ""
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingLarge
                        TextButton {
                            objectName: "detailVoteButton"
                            readonly property color tone: vm.detail.voted ? Theme.failure : Theme.onSurfaceVariant
                            text: vm.detail.voteText || ""
                            iconName: vm.detail.voted ? "favorite" : "favorite_border"
                            textColor: tone
                            onClicked: vm.vote()
                        }
                        FeatureRequestFigure {
                            iconName: "chat_bubble_outline"
                            text: vm.detail.commentsText || ""
                        }
                        FeatureRequestFigure {
                            iconName: "visibility"
                            text: vm.detail.viewsText || ""
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }

            AppCard {
                objectName: "replyPanel"
                Layout.fillWidth: true
                visible: vm.detail.hasReply === true
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingSmall
                    Row {
                        spacing: Theme.spacingSmall
                        Icon { name: "admin_panel_settings"; size: 20; color: Theme.warning }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "管理员回复"
                            font.pixelSize: Theme.fontSizeBodyLarge
                            font.bold: true
                            color: Theme.warning
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: vm.detail.reply || ""
                        font.pixelSize: Theme.fontSizeBody
                        wrapMode: Text.Wrap
                        color: Theme.onSurface
                    }
                    Label {
                        visible: text !== ""
                        text: vm.detail.replyTimeText || ""
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            AppCard {
                objectName: "commentPanel"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingSmall
                    Label {
                        text: vm.detail.commentHeading || ""
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Spinner {
                        Layout.alignment: Qt.AlignHCenter
                        size: 28
                        running: vm.commentsState === "loading"
                        visible: running
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: vm.commentsState === "failed" || vm.commentsState === "empty"
                        text: vm.commentsState === "failed" ? vm.commentsError : "暂无评论"
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        topPadding: Theme.spacingLarge
                        bottomPadding: Theme.spacingLarge
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurfaceVariant
                    }
                    Repeater {
                        model: vm.commentsState === "ready" ? vm.comments : []
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingTiny
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 1
                                color: Theme.outlineVariant
                                visible: index > 0
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacingTiny
                                Label {
                                    Layout.fillWidth: true
                                    text: modelData.userName
                                    font.pixelSize: Theme.fontSizeSmall
                                    font.weight: Font.Medium
                                    color: Theme.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    text: modelData.timeText
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            Label {
                                Layout.fillWidth: true
                                Layout.bottomMargin: Theme.spacingTiny
                                text: modelData.content
                                font.pixelSize: Theme.fontSizeBody
                                wrapMode: Text.Wrap
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: commentBar
            objectName: "commentBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            visible: vm.status === "ready"
            height: visible ? barRow.implicitHeight + 2 * Theme.spacingMedium : 0
            color: Theme.surfaceContainer
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 1
                color: Theme.outlineVariant
            }
            RowLayout {
                id: barRow
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.readingWidth)
                spacing: Theme.spacingSmall
                AutoGrowTextArea {
                    id: commentInput
                    Layout.fillWidth: true
                    fieldName: "commentInput"
                    placeholderText: "写下你的评论..."
                    minLines: 1
                    maxLines: 4
                    text: vm.commentText
                    onSendPressed: vm.send()
                }
                Connections {
                    target: commentInput.field
                    function onTextChanged() { vm.commentText = commentInput.text }
                }
                FilledButton {
                    objectName: "sendComment"
                    Layout.alignment: Qt.AlignBottom
                    text: vm.sending ? "发送中..." : "发送"
                    enabled: !vm.sending
                    onClicked: vm.send()
                }
            }
        }
    }
}
