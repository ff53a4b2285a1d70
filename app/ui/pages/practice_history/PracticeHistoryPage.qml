import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// 练题记录: the statistics card over the subject's attempts, newest first;
// each card continues (the card itself or 继续), reviews or deletes its attempt.
Item {
    id: page
    objectName: "practiceHistoryPage"
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    PracticeHistoryPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "练题记录"
        showBack: true
        router: page.router
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            label: "刷新"
            iconColor: bar.resolvedForeground
            enabled: vm.status !== "loading" && !vm.refreshing
            onClicked: vm.refresh()
        }
    }

    Shortcut { sequence: StandardKey.Refresh; onActivated: vm.refresh() }

    AsyncValueView {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载失败"
        canRetry: true
        onRetry: vm.retry()

        ScrollColumn {
            id: scroller
            objectName: "historyList"
            anchors.fill: parent
            spacing: Theme.spacingMedium

            ProgressLine {
                Layout.fillWidth: true
                implicitHeight: 3
                visible: vm.refreshing
                value: 1
            }

            StatisticsCard {
                objectName: "statisticsCard"
                Layout.fillWidth: true
                note: vm.statsErrorText
                onRetry: vm.retry()
                tiles: [
                    { icon: "quiz", value: String(vm.stats.totalQuestions), label: "总题数" },
                    { icon: "check_circle", value: vm.stats.accuracyText, label: "正确率" },
                    { icon: "calendar_month", value: String(vm.stats.totalDays), label: "练题天数" },
                    { icon: "date_range", value: vm.stats.recentDaysText, label: "近7天" }
                ]
            }

            AppCard {
                objectName: "emptyHistory"
                visible: vm.attempts.length === 0
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacingSmall
                    Icon { Layout.alignment: Qt.AlignHCenter; name: "history"; size: 40; color: Theme.onSurfaceVariant }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "暂无练题记录"
                        font.pixelSize: Theme.fontSizeBodyLarge
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            Label {
                visible: vm.attempts.length > 0
                text: "练题历史"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
                Layout.topMargin: Theme.spacingSmall
            }

            Repeater {
                model: vm.attempts
                delegate: CardButton {
                    id: card
                    required property var modelData
                    objectName: "attempt-" + modelData.id
                    Layout.fillWidth: true
                    Accessible.name: modelData.title
                    onClicked: vm.openAttempt(modelData.id)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                Layout.fillWidth: true
                                text: modelData.title
                                font.pixelSize: Theme.fontSizeBodyLarge
                                font.bold: true
                                color: Theme.onSurface
                                wrapMode: Text.WordWrap
                            }
                            Label { text: modelData.timeText; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                            ProgressLine { Layout.fillWidth: true; Layout.topMargin: 4; value: modelData.progress }
                            Label { text: modelData.progressText; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                        }
                        ColumnLayout {
                            spacing: Theme.spacingTiny
                            OutlinedButton {
                                objectName: "reviewButton"
                                Layout.preferredWidth: 68
                                leftPadding: 0
                                rightPadding: 0
                                text: "回看"
                                enabled: !modelData.deleting
                                onClicked: vm.review(modelData.id)
                            }
                            FilledButton {
                                objectName: "continueButton"
                                visible: modelData.canContinue
                                Layout.preferredWidth: 68
                                leftPadding: 0
                                rightPadding: 0
                                text: "继续"
                                busy: modelData.continuing
                                enabled: !modelData.deleting && !modelData.continuing
                                onClicked: vm.continueAttempt(modelData.id)
                            }
                            Label {
                                visible: !modelData.canContinue
                                Layout.preferredWidth: 68
                                horizontalAlignment: Text.AlignHCenter
                                text: "不可继续"
                                font.pixelSize: Theme.fontSizeSmall
                                color: Theme.onSurfaceVariant
                            }
                            FilledButton {
                                objectName: "deleteButton"
                                Layout.preferredWidth: 68
                                leftPadding: 0
                                rightPadding: 0
                                text: "删除"
                                fillColor: Theme.failure
                                textColor: Theme.onFailure
                                busy: modelData.deleting
                                enabled: !modelData.deleting
                                onClicked: vm.askDelete(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    DeleteConfirmDialog {
        model: vm
        title: "提示"
    }
}
