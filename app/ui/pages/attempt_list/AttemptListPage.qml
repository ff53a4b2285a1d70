import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The attempts on one chapter, knowledge point or past paper, newest first,
// in a reading-width column, with a start button pinned to the bottom.
Item {
    id: page
    objectName: "attemptListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    AttemptListPageModel {
        id: vm
        arguments: page.arguments || ({})
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
    }

    // Answers the server refused: kept, and sent again on 重试.
    AnswerUploadNotices {
        id: uploadNotices
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        setAsideText: vm.setAsideText
        onRetry: vm.retryUploads()
    }

    AsyncValueView {
        id: body
        anchors { top: uploadNotices.bottom; left: parent.left; right: parent.right; bottom: footer.top }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: vm.emptyIcon
        emptyTitle: vm.emptyTitle
        emptyHint: vm.emptyHint

        ScrollColumn {
            objectName: "attemptList"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium

            Repeater {
                model: vm.attempts
                delegate: AppCard {
                    required property var modelData
                    objectName: "attempt-" + modelData.id
                    Layout.fillWidth: true

                    RowLayout {
                        width: parent.width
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
                            RowLayout {
                                spacing: Theme.spacingTiny
                                Icon { name: "trending_up"; size: 16; color: Theme.accent }
                                Label { text: "进度"; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                                Label { text: modelData.score; font.pixelSize: Theme.fontSizeCaption; font.bold: true; color: Theme.onSurface }
                            }
                        }
                        FilledButton {
                            objectName: "continueButton"
                            text: "继续"
                            leftPadding: Theme.spacingLarge
                            rightPadding: Theme.spacingLarge
                            onClicked: vm.continueAttempt(modelData.id)
                        }
                        OutlinedButton { text: "回看"; onClicked: vm.review(modelData.id) }
                        OutlinedButton {
                            text: "删除"
                            textColor: Theme.failure
                            onClicked: vm.askDelete(modelData.id)
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        implicitHeight: startButton.implicitHeight + 2 * Theme.spacingMedium
        color: Theme.surfaceContainerLow
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.outlineVariant }
        SubmitButton {
            id: startButton
            objectName: "startButton"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
            text: vm.startText
            onClicked: vm.start()
        }
    }

    DeleteConfirmDialog { model: vm }
}
