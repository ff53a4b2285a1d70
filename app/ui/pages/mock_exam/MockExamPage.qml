import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The mock exam's entry: what the exam is, "开始考试", and the earlier mock
// exams of the current subject with 回看, 继续 and 删除; an exam not handed in
// yet (its answers kept on this machine) is marked "未交卷" and has no 回看.
// The records show a spinner while they load, why they failed with "重试",
// or "暂无考试记录".
Item {
    id: page
    objectName: "mockExamPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    MockExamPageModel {
        id: vm
        route: page.route
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "模拟考试"
        showBack: true
        router: page.router
        backAction: function() { vm.back() }
    }

    Label {
        objectName: "noSubjectText"
        anchors.centerIn: parent
        visible: !vm.hasSubject
        text: "请先选择科目"
        font.pixelSize: Theme.fontSizeSubtitle
        color: Theme.onSurfaceVariant
    }

    ScrollColumn {
        objectName: "mockExamColumn"
        visible: vm.hasSubject
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        spacing: Theme.spacingLarge

        AppCard {
            objectName: "headerCard"
            Layout.fillWidth: true
            RowLayout {
                width: parent.width
                spacing: Theme.spacingLarge
                Rectangle {
                    implicitWidth: 56
                    implicitHeight: 56
                    radius: Theme.radiusLarge
                    color: Theme.primaryContainer
                    Icon { anchors.centerIn: parent; name: "quiz"; size: 32; color: Theme.onPrimaryContainer }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny
                    Label { Layout.fillWidth: true; text: "模拟考试"; font.pixelSize: Theme.fontSizeHeading; font.bold: true; color: Theme.onSurface }
                    Label { Layout.fillWidth: true; text: "真实考试环境体验"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
                }
            }
        }

        AppCard {
            objectName: "infoCard"
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Label { text: "考试信息"; font.pixelSize: Theme.fontSizeTitle; font.bold: true; color: Theme.onSurface }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "考试科目"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
                    Label {
                        objectName: "subjectName"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: vm.subjectName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurface
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "考试时间"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurfaceVariant }
                    Item { Layout.fillWidth: true }
                    Label { text: "150 分钟"; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurface }
                }
            }
        }

        AppCard {
            objectName: "featuresCard"
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                Label { text: "模拟特点"; font.pixelSize: Theme.fontSizeTitle; font.bold: true; color: Theme.onSurface }
                Repeater {
                    model: ["根据章节比例抽题", "打乱题目选项，防止惯性记忆", "真实机考环境体验"]
                    delegate: RowLayout {
                        required property string modelData
                        required property int index
                        spacing: Theme.spacingSmall
                        Rectangle {
                            implicitWidth: 22
                            implicitHeight: 22
                            radius: 11
                            color: Theme.accent
                            Label { anchors.centerIn: parent; text: index + 1; font.pixelSize: Theme.fontSizeCaption; color: Theme.onAccent }
                        }
                        Label { text: modelData; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurface }
                    }
                }
            }
        }

        FilledButton {
            objectName: "startExamButton"
            Layout.fillWidth: true
            iconName: "play_arrow"
            text: "开始考试"
            onClicked: vm.startExam()
        }

        AppCard {
            objectName: "historyCard"
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Label { text: "考试记录"; font.pixelSize: Theme.fontSizeTitle; font.bold: true; color: Theme.onSurface }
                Spinner {
                    objectName: "historyLoading"
                    Layout.alignment: Qt.AlignHCenter
                    size: 32
                    running: vm.status === "loading"
                }
                RowLayout {
                    objectName: "historyError"
                    Layout.fillWidth: true
                    visible: vm.status === "error"
                    spacing: Theme.spacingSmall
                    Label {
                        Layout.fillWidth: true
                        text: vm.errorText
                        wrapMode: Text.WordWrap
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurfaceVariant
                    }
                    TextButton { text: "重试"; onClicked: vm.retry() }
                }
                Label {
                    objectName: "emptyHistory"
                    visible: vm.status === "empty"
                    text: "暂无考试记录"
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurfaceVariant
                }
                Repeater {
                    model: vm.historyRows
                    delegate: ColumnLayout {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "historyEntry-" + index
                        visible: vm.status === "ready"
                        Layout.fillWidth: true
                        spacing: Theme.spacingTiny
                        Rectangle {
                            visible: entry.index > 0
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: Theme.outlineVariant
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingSmall
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.spacingSmall
                                    Label {
                                        Layout.fillWidth: true
                                        Layout.maximumWidth: implicitWidth
                                        text: entry.modelData.title
                                        elide: Text.ElideRight
                                        font.pixelSize: Theme.fontSizeBodyLarge
                                        font.bold: true
                                        color: Theme.onSurface
                                    }
                                    StatusChip {
                                        objectName: "notHandedIn-" + entry.index
                                        visible: entry.modelData.notHandedIn
                                        label: "未交卷"
                                    }
                                    Item { Layout.fillWidth: true }
                                }
                                Label { text: entry.modelData.time; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                            }
                            OutlinedButton {
                                objectName: "reviewButton-" + entry.index
                                visible: entry.modelData.reviewable
                                iconName: "visibility"
                                text: "回看"
                                onClicked: vm.review(entry.modelData.id)
                            }
                            FilledButton {
                                objectName: "continueButton-" + entry.index
                                iconName: "play_arrow"
                                text: "继续"
                                onClicked: vm.continueExam(entry.modelData.id)
                            }
                            IconButton {
                                objectName: "deleteButton-" + entry.index
                                iconName: "delete_outline"
                                label: "删除"
                                iconColor: Theme.failure
                                onClicked: vm.askDelete(entry.modelData.id)
                            }
                        }
                        Label { text: entry.modelData.progress; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }

    DeleteConfirmDialog {
        model: vm
        text: "删除后无法找回，请谨慎操作"
        confirmText: "确定删除"
    }
}
