import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The user's AI attempts, newest first: a card each with its time, progress
// and accuracy, and 继续, 回看, 删除.
ColumnLayout {
    id: section
    property AiPracticeFilterPageModel vm
    spacing: Theme.spacingMedium

    RowLayout {
        visible: section.vm.status === "ready"
        spacing: Theme.spacingSmall
        Icon { name: "history"; size: 22; color: Theme.accent }
        Label {
            objectName: "historyHeading"
            text: "练题记录 (" + section.vm.entries.length + ")"
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            color: Theme.onSurface
        }
    }

    AppCard {
        visible: section.vm.status !== "ready"
        Layout.fillWidth: true
        AsyncValueView {
            width: parent.width
            implicitHeight: 160
            status: section.vm.status
            errorText: section.vm.errorText
            errorTitle: "加载失败"
            canRetry: true
            onRetry: section.vm.retry()
            emptyIcon: "history"
            emptyTitle: "暂无练题记录"
            emptyHint: "开始您的第一次智能练题吧！"
        }
    }

    Repeater {
        model: section.vm.status === "ready" ? section.vm.entries : []
        delegate: AppCard {
            id: card
            required property var modelData
            objectName: "aiAttempt-" + modelData.id
            Layout.fillWidth: true

            RowLayout {
                width: card.availableWidth
                spacing: Theme.spacingMedium
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.pixelSize: Theme.fontSizeBodyLarge
                        font.bold: true
                        color: Theme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label { text: modelData.timeText; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                    RowLayout {
                        spacing: Theme.spacingSmall
                        Label { text: "进度"; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                        Label { text: modelData.progressText; font.pixelSize: Theme.fontSizeSmall; font.bold: true; color: Theme.onSurface }
                    }
                    RowLayout {
                        spacing: Theme.spacingSmall
                        Label { text: "正确率"; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
                        Label { text: modelData.accuracyText; font.pixelSize: Theme.fontSizeSmall; font.bold: true; color: Theme.onSurface }
                    }
                }
                ColumnLayout {
                    spacing: Theme.spacingTiny
                    FilledButton {
                        objectName: "continueButton"
                        Layout.preferredWidth: 70
                        leftPadding: 0
                        rightPadding: 0
                        text: "继续"
                        enabled: !modelData.busy
                        onClicked: section.vm.continueAttempt(modelData.id)
                    }
                    OutlinedButton {
                        objectName: "reviewButton"
                        Layout.preferredWidth: 70
                        leftPadding: 0
                        rightPadding: 0
                        text: "回看"
                        onClicked: section.vm.review(modelData.id)
                    }
                    OutlinedButton {
                        objectName: "deleteButton"
                        Layout.preferredWidth: 70
                        leftPadding: 0
                        rightPadding: 0
                        text: "删除"
                        textColor: Theme.failure
                        enabled: !modelData.busy
                        onClicked: section.vm.askDelete(modelData.id)
                    }
                }
            }
        }
    }
}
