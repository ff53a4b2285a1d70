import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "每日打卡排行榜": the last 7 or 30 days of a subject (the one of the day
// just finished, else the current one; another than the current one is named
// in the title), the user's rank on top.
Item {
    id: page
    objectName: "rankingPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    RankingPageModel {
        id: vm
        route: page.route
        subjectId: page.arguments.subjectId || ""
    }

    // One figure of the "我的排名" card.
    component RankStat: Rectangle {
        id: stat
        property string label
        property string value
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 60
        radius: Theme.radiusMedium
        color: Theme.withAlpha(Theme.onPrimary, 0.14)
        ColumnLayout {
            anchors.centerIn: parent
            spacing: 2
            Label { Layout.alignment: Qt.AlignHCenter; text: stat.label; font.pixelSize: Theme.fontSizeCaption; color: Theme.onPrimary }
            Label { Layout.alignment: Qt.AlignHCenter; text: stat.value; font.pixelSize: Theme.fontSizeTitle; font.weight: Font.DemiBold; color: Theme.onPrimary }
        }
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
        RefreshButton { target: vm; busy: vm.refreshing; iconColor: bar.iconColor }
    }

    RowLayout {
        id: ranges
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: Theme.spacingLarge }
        spacing: Theme.spacingMedium
        Repeater {
            model: [ { key: "weekly", title: "近 7 天" }, { key: "monthly", title: "近 30 天" } ]
            delegate: Loader {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                sourceComponent: vm.range === modelData.key ? current : other
                Component {
                    id: current
                    FilledButton { objectName: "range-" + modelData.key; text: modelData.title }
                }
                Component {
                    id: other
                    OutlinedButton {
                        objectName: "range-" + modelData.key
                        text: modelData.title
                        onClicked: vm.selectRange(modelData.key)
                    }
                }
            }
        }
    }

    Item {
        anchors { top: ranges.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; topMargin: Theme.spacingSmall }

        Spinner {
            anchors.centerIn: parent
            running: vm.status === "loading"
            visible: running
        }

        ColumnLayout {
            objectName: "rankingError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 420)
            visible: vm.status === "error"
            spacing: Theme.spacingMedium
            Icon { Layout.alignment: Qt.AlignHCenter; name: "leaderboard"; size: 48; color: Theme.onSurfaceVariant }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.errorText
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            FilledButton {
                objectName: "reloadButton"
                Layout.alignment: Qt.AlignHCenter
                text: "重新加载"
                onClicked: vm.refresh()
            }
        }

        ScrollColumn {
            id: list
            objectName: "rankingList"
            anchors.fill: parent
            visible: vm.hasBoard
            topPadding: Theme.spacingSmall
            spacing: Theme.spacingLarge
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -64) vm.refresh()

            Spinner {
                Layout.alignment: Qt.AlignHCenter
                size: 28
                running: vm.refreshing
                visible: running
            }

            Rectangle {
                objectName: "currentUserCard"
                Layout.fillWidth: true
                visible: vm.currentUser.rank !== undefined
                radius: Theme.radiusLarge
                color: Theme.primary
                implicitHeight: me.implicitHeight + 2 * Theme.spacingXLarge
                ColumnLayout {
                    id: me
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingXLarge }
                    spacing: Theme.spacingMedium
                    Label { text: "我的排名"; font.pixelSize: Theme.fontSizeSmall; color: Theme.onPrimary }
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: vm.currentUser.nickName || ""
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontSizeTitleLarge
                            font.weight: Font.DemiBold
                            color: Theme.onPrimary
                        }
                        Label { text: vm.currentUser.rank || ""; font.pixelSize: Theme.fontSizeHeadingLarge; font.weight: Font.Bold; color: Theme.onPrimary }
                    }
                    // Two fixed tiles, not a Repeater: a model rebuilt on every
                    // change of the board would replace them while the layout
                    // polishes.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingMedium
                        RankStat {
                            objectName: "myCompletedDays"
                            label: "累计完成"
                            value: (vm.currentUser.completedDays || "0") + " 次"
                        }
                        RankStat {
                            objectName: "myAccuracy"
                            label: "客观题正确率"
                            value: vm.currentUser.accuracy || ""
                        }
                    }
                }
            }

            AppCard {
                objectName: "rankingRows"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    Label {
                        objectName: "rankingEmpty"
                        Layout.fillWidth: true
                        visible: vm.rows.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        topPadding: Theme.spacingLarge
                        bottomPadding: Theme.spacingLarge
                        text: "当前榜单暂无数据"
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurfaceVariant
                    }
                    Repeater {
                        model: vm.rows
                        delegate: ColumnLayout {
                            id: row
                            required property var modelData
                            required property int index
                            readonly property color hue: modelData.medal === "gold" ? Theme.rankGold
                                                       : modelData.medal === "silver" ? Theme.rankSilver
                                                       : modelData.medal === "bronze" ? Theme.rankBronze : Theme.accent
                            readonly property color badgeFill: Theme.withAlpha(hue, Theme.markTint)
                            // The hue stays on the badge; the number takes a tone of it that reads there.
                            readonly property color ink: modelData.medal === "gold" ? Theme.rankGoldInk
                                                       : modelData.medal === "silver" ? Theme.rankSilverInk
                                                       : modelData.medal === "bronze" ? Theme.rankBronzeInk
                                                       : Theme.rankOtherInk
                            Layout.fillWidth: true
                            spacing: 0
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.spacingMedium
                                Layout.bottomMargin: Theme.spacingMedium
                                spacing: Theme.spacingMedium
                                Rectangle {
                                    implicitWidth: 36; implicitHeight: 36
                                    radius: Theme.radiusMedium
                                    color: row.badgeFill
                                    border.width: 1
                                    border.color: row.ink
                                    Label {
                                        anchors.centerIn: parent
                                        text: row.modelData.rank
                                        font.pixelSize: Theme.fontSizeBodyLarge
                                        font.weight: Font.Bold
                                        color: row.ink
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label { Layout.fillWidth: true; text: row.modelData.nickName; elide: Text.ElideRight; font.pixelSize: Theme.fontSizeBodyLarge; font.weight: Font.DemiBold; color: Theme.onSurface }
                                    Label { text: row.modelData.completedDays; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                                }
                                Label { text: row.modelData.accuracy; font.pixelSize: Theme.fontSizeSubtitle; font.weight: Font.DemiBold; color: Theme.accent }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 1
                                visible: row.index < vm.rows.length - 1
                                color: Theme.outlineVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
