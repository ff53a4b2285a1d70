import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// AI 智能刷题: a keyword, the answer-state and question-type chips and the
// quantity ask the server for a practice set; below, the statistics and the
// list of the user's AI attempts.
Item {
    id: page
    objectName: "aiPracticeFilterPage"
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    AiPracticeFilterPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "AI 智能刷题"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        id: scroller
        objectName: "aiPracticeColumn"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: Theme.spacingMedium

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                RowLayout {
                    spacing: Theme.spacingSmall
                    Icon { name: "search"; size: 22; color: Theme.accent }
                    Label { text: "关键字"; font.pixelSize: Theme.fontSizeSubtitle; font.bold: true; color: Theme.onSurface }
                }
                FormTextField {
                    objectName: "keywordField"
                    Layout.fillWidth: true
                    placeholderText: "例如：WBS"
                    onEdited: (text) => vm.keyword = text
                    onAccepted: vm.start()
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                RowLayout {
                    spacing: Theme.spacingSmall
                    Icon { name: "filter_list"; size: 22; color: Theme.accent }
                    Label { text: "筛选条件"; font.pixelSize: Theme.fontSizeSubtitle; font.bold: true; color: Theme.onSurface }
                }
                Label { text: "答题状态"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Repeater {
                        model: vm.stateChoices
                        delegate: FilterChip {
                            required property string modelData
                            required property int index
                            objectName: "stateChip-" + modelData
                            text: modelData
                            selected: vm.questionState === index
                            onClicked: vm.questionState = index
                        }
                    }
                }
                Label { text: "题型"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant; Layout.topMargin: Theme.spacingTiny }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Repeater {
                        model: vm.typeChoices
                        delegate: FilterChip {
                            required property string modelData
                            required property int index
                            objectName: "typeChip-" + modelData
                            text: modelData
                            selected: vm.questionType === index
                            onClicked: vm.questionType = index
                        }
                    }
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Icon { name: "format_list_numbered"; size: 22; color: Theme.accent }
                    Label {
                        Layout.fillWidth: true
                        text: "刷题数量"
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Rectangle {
                        implicitWidth: badge.implicitWidth + 2 * Theme.spacingMedium
                        implicitHeight: badge.implicitHeight + Theme.spacingSmall
                        radius: height / 2
                        color: Theme.primaryContainer
                        Label {
                            id: badge
                            objectName: "quantityBadge"
                            anchors.centerIn: parent
                            text: vm.quantityText
                            font.pixelSize: Theme.fontSizeBody
                            font.bold: true
                            color: Theme.onPrimaryContainer
                        }
                    }
                }
                Slider {
                    objectName: "quantitySlider"
                    Layout.fillWidth: true
                    from: 5
                    to: 100
                    stepSize: 5
                    snapMode: Slider.SnapAlways
                    value: vm.quantity
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "刷题数量 " + vm.quantityText
                    onMoved: vm.quantity = value
                }
            }
        }

        SubmitButton {
            objectName: "startButton"
            Layout.fillWidth: true
            busy: vm.starting
            iconName: "play_arrow"
            text: "开始智能练题"
            onClicked: vm.start()
        }

        StatisticsCard {
            objectName: "aiStatisticsCard"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            loading: vm.status === "loading"
            tiles: [
                { icon: "repeat", value: vm.stats.attempts, label: "练题次数" },
                { icon: "edit_note", value: vm.stats.answered, label: "已答题" },
                { icon: "check_circle", value: vm.stats.right, label: "答对题" },
                { icon: "percent", value: vm.stats.accuracyText, label: "正确率" }
            ]
        }

        AiPracticeHistorySection {
            Layout.fillWidth: true
            vm: vm
        }
    }

    DeleteConfirmDialog {
        model: vm
        text: "删除后无法找回，请谨慎操作"
        confirmText: "确定删除"
    }
}
