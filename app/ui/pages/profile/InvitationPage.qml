import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "邀请系统": the rules and the user's link ("我的邀请"), and the friends who
// signed up through it ("邀请记录").
Item {
    id: page
    objectName: "invitationPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardTabAppBar {
            id: bar
            objectName: "invitationTabBar"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: "邀请系统"
            tabs: ["我的邀请", "邀请记录"]
        }

        RouteDeferredBuilder {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            builder: Component {
                SwipeView {
                    id: tabs
                    objectName: "invitationTabs"
                    clip: true
                    // The tab bar chooses; the pages do not swipe.
                    interactive: false
                    currentIndex: bar.currentIndex

                    // "我的邀请"
                    Item {
                        InvitationInfoTabModel { id: info; route: page.route }
                        AsyncValueView {
                            anchors.fill: parent
                            status: info.status
                            errorText: info.errorText
                            ScrollColumn {
                                objectName: "invitationInfo"
                                anchors.fill: parent
                                spacing: Theme.spacingMedium
                                Label {
                                    text: "邀请规则"
                                    font.pixelSize: Theme.fontSizeTitle
                                    font.bold: true
                                    color: Theme.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: info.rules
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.fontSizeBody
                                    color: Theme.onSurfaceVariant
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    Layout.topMargin: Theme.spacingSmall
                                    Layout.bottomMargin: Theme.spacingSmall
                                    implicitHeight: 1
                                    color: Theme.outlineVariant
                                }
                                Label {
                                    text: "我的邀请链接"
                                    font.pixelSize: Theme.fontSizeTitle
                                    font.bold: true
                                    color: Theme.onSurface
                                }
                                Label {
                                    objectName: "invitationLink"
                                    Layout.fillWidth: true
                                    text: info.linkNote
                                    wrapMode: Text.Wrap
                                    font.pixelSize: Theme.fontSizeBody
                                    color: Theme.onSurfaceVariant
                                }
                                FilledButton {
                                    objectName: "copyInvitationLink"
                                    Layout.fillWidth: true
                                    Layout.topMargin: Theme.spacingLarge
                                    iconName: "content_copy"
                                    text: "复制链接"
                                    onClicked: info.copyLink()
                                }
                            }
                        }
                    }

                    // "邀请记录"
                    Item {
                        InvitationHistoryTabModel { id: history; route: page.route }
                        AsyncValueView {
                            anchors.fill: parent
                            status: history.status
                            errorText: history.errorText
                            emptyTitle: history.emptyText
                            ListView {
                                id: list
                                objectName: "invitationRecords"
                                anchors.fill: parent
                                clip: true
                                spacing: Theme.spacingMedium
                                topMargin: Theme.spacingLarge
                                bottomMargin: Theme.spacingLarge
                                ScrollBar.vertical: ScrollBar {}
                                model: history.rows
                                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge,
                                                                             Theme.readingWidth)
                                header: Item {
                                    width: list.width
                                    height: notice.implicitHeight + Theme.spacingMedium
                                    Label {
                                        id: notice
                                        objectName: "demonstrationNotice"
                                        x: (list.width - list.columnWidth) / 2
                                        width: list.columnWidth
                                        text: history.demonstrationNotice
                                        wrapMode: Text.Wrap
                                        font.pixelSize: Theme.fontSizeSmall
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                                delegate: Item {
                                    id: entry
                                    required property var modelData
                                    required property int index
                                    width: list.width
                                    height: card.implicitHeight
                                    AppCard {
                                        id: card
                                        objectName: "invitationRecord-" + entry.index
                                        x: (list.width - width) / 2
                                        width: list.columnWidth
                                        ColumnLayout {
                                            width: card.availableWidth
                                            spacing: Theme.spacingSmall
                                            InvitationInfoRow { label: "被邀人:"; value: entry.modelData.nickname }
                                            InvitationInfoRow { label: "手机号:"; value: entry.modelData.maskedPhone }
                                            Rectangle {
                                                Layout.fillWidth: true
                                                implicitHeight: 1
                                                color: Theme.outlineVariant
                                            }
                                            InvitationInfoRow { label: "是否激活:"; value: entry.modelData.activated }
                                            InvitationInfoRow { label: "激活时间:"; value: entry.modelData.activatedAt }
                                            Rectangle {
                                                Layout.fillWidth: true
                                                implicitHeight: 1
                                                color: Theme.outlineVariant
                                            }
                                            InvitationInfoRow { label: "是否返现:"; value: entry.modelData.claimed }
                                            InvitationInfoRow { label: "返现金额:"; value: entry.modelData.amount }
                                            FilledButton {
                                                objectName: "withdrawButton"
                                                Layout.alignment: Qt.AlignRight
                                                Layout.topMargin: Theme.spacingSmall
                                                visible: entry.modelData.canWithdraw
                                                text: "申请提现"
                                                onClicked: history.withdraw(entry.modelData.id)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
