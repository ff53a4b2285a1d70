import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "今日完成": the completed set's scores and badges; back returns to the
// workspace (not to the practice screen).
Item {
    id: page
    objectName: "dailyPracticeResultPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    DailyPracticeResultPageModel { id: vm; arguments: page.arguments }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "今日完成"
        showBack: true
        router: page.router
        backAction: function() { vm.backToWorkspace() }
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: actions.top }
        topPadding: Theme.spacingLarge
        spacing: Theme.spacingLarge

        Rectangle {
            objectName: "resultHeader"
            Layout.fillWidth: true
            radius: Theme.radiusLarge
            color: Theme.primary
            implicitHeight: headerColumn.implicitHeight + 2 * Theme.spacingXLarge
            ColumnLayout {
                id: headerColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingXLarge }
                spacing: Theme.spacingMedium
                RowLayout {
                    spacing: Theme.spacingMedium
                    Icon { name: vm.completed ? "check_circle" : "pending_actions"; size: 36; color: Theme.onPrimary }
                    Label { text: vm.headline; font.pixelSize: Theme.fontSizeHeading; font.weight: Font.DemiBold; color: Theme.onPrimary }
                }
                Label {
                    Layout.fillWidth: true
                    text: vm.countedLine
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onPrimary
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingMedium
                    Repeater {
                        model: [
                            { label: "连续打卡", value: vm.streak, unit: "天" },
                            { label: "累计完成", value: vm.completedDays, unit: "次" }
                        ]
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 72
                            radius: Theme.radiusMedium
                            color: Theme.withAlpha(Theme.onPrimary, 0.14)
                            ColumnLayout {
                                anchors.centerIn: parent
                                spacing: 2
                                Label { Layout.alignment: Qt.AlignHCenter; text: modelData.label; font.pixelSize: Theme.fontSizeSmall; color: Theme.onPrimary }
                                Label {
                                    Layout.alignment: Qt.AlignHCenter
                                    text: modelData.value + " " + modelData.unit
                                    font.pixelSize: Theme.fontSizeHeading
                                    font.weight: Font.DemiBold
                                    color: Theme.onPrimary
                                }
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Repeater {
                model: [
                    { label: "客观题正确率", value: vm.accuracy, caption: vm.accuracyCaption },
                    { label: "主观题完成度", value: vm.subjectiveProgress, caption: "案例 / 论文" }
                ]
                delegate: AppCard {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    ColumnLayout {
                        width: parent.width
                        spacing: Theme.spacingTiny
                        Label { text: modelData.label; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                        Label { text: modelData.value; font.pixelSize: Theme.fontSizeDisplaySmall; font.weight: Font.DemiBold; color: Theme.accent }
                        Label { text: modelData.caption; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }

        AppCard {
            objectName: "breakdown"
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                Label { text: "成绩拆解"; font.pixelSize: Theme.fontSizeSubtitle; font.weight: Font.DemiBold; color: Theme.onSurface }
                Repeater {
                    model: vm.breakdown
                    delegate: ColumnLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: Theme.spacingSmall
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: modelData.label; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
                            Label { text: modelData.value; font.pixelSize: Theme.fontSizeBody; font.weight: Font.DemiBold; color: Theme.onSurface }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            visible: index < vm.breakdown.length - 1
                            color: Theme.outlineVariant
                        }
                    }
                }
            }
        }

        AppCard {
            objectName: "badgesCard"
            Layout.fillWidth: true
            visible: vm.badges.length > 0
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: "今日成就"; font.pixelSize: Theme.fontSizeSubtitle; font.weight: Font.DemiBold; color: Theme.onSurface }
                    Label { text: vm.badgeCaption; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Repeater {
                        model: vm.badges
                        delegate: ChoiceChip {
                            required property string modelData
                            text: modelData
                            iconName: "emoji_events"
                            selected: true
                            focusPolicy: Qt.NoFocus
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        id: actions
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacingLarge }
        spacing: Theme.spacingMedium
        OutlinedButton {
            objectName: "backToWorkspace"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "返回每日打卡"
            onClicked: vm.backToWorkspace()
        }
        FilledButton {
            objectName: "openLeaderboard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "查看排行榜"
            onClicked: vm.openLeaderboard()
        }
    }
}
