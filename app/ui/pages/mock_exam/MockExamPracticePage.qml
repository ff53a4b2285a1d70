import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Answering a mock exam: the clock and progress in the bar, the question
// strip with the counts, one card per question, and "提交考试" at the bottom.
Item {
    id: page
    objectName: "mockExamPracticePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    MockExamPracticePageModel {
        id: vm
        route: page.route
        examId: page.arguments.examId || ""
        onStripScrollRequested: index => {
            stripScroll.to = vm.stripScrollTarget(index, page.Window.width, Math.max(0, strip.contentWidth - strip.width))
            stripScroll.restart()
        }
        onSubmitConfirmationRequested: confirmDialog.open()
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
        Row {
            visible: vm.ready
            spacing: Theme.spacingMedium
            Layout.alignment: Qt.AlignVCenter
            Label {
                objectName: "elapsedClock"
                text: vm.elapsedText
                font.pixelSize: 16
                font.bold: true
                color: bar.iconColor
            }
            Label {
                objectName: "progressText"
                text: vm.progressText
                font.pixelSize: 16
                color: bar.iconColor
            }
        }
    }

    Spinner {
        anchors.centerIn: parent
        visible: vm.ready && vm.loading
        running: visible
    }

    ColumnLayout {
        id: body
        visible: vm.ready && !vm.loading
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: bottomBar.top }
        spacing: 0

        LogoutBanner {
            Layout.fillWidth: true
            visible: vm.logoutBannerShown
            reason: vm.logoutReason
        }

        ListView {
            id: strip
            objectName: "questionStrip"
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            implicitHeight: 40
            orientation: ListView.Horizontal
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: vm.questions
            delegate: Item {
                id: square
                required property var modelData
                required property int index
                width: 40
                height: 40
                AbstractButton {
                    id: squareButton
                    objectName: "stripSquare-" + square.index
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "第" + square.modelData.number + "题"
                    Keys.onReturnPressed: KeyActivation.press(squareButton)
                    onClicked: {
                        listScroll.to = Math.min(vm.questionScrollTarget(square.index),
                                                 Math.max(0, questionList.contentHeight - questionList.height))
                        listScroll.restart()
                    }
                    background: Rectangle {
                        radius: Theme.radiusSmall
                        color: square.modelData.current ? Theme.successContainer
                               : square.modelData.answered ? Theme.accent : Theme.surfaceContainerHighest
                        border.width: square.modelData.current ? 2 : 0
                        border.color: Theme.success
                        FocusRing { target: squareButton }
                    }
                    contentItem: Label {
                        text: square.modelData.number
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 13
                        font.bold: true
                        color: square.modelData.current ? Theme.onSuccessContainer
                               : square.modelData.answered ? Theme.onAccent : Theme.onSurfaceVariant
                    }
                }
            }
            NumberAnimation {
                id: stripScroll
                target: strip
                property: "contentX"
                duration: 300
                easing.type: Easing.InOutQuad
            }
        }

        Label {
            objectName: "countsText"
            Layout.leftMargin: Theme.spacingLarge
            Layout.topMargin: Theme.spacingTiny
            Layout.bottomMargin: Theme.spacingSmall
            text: vm.countsText
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }

        ListView {
            id: questionList
            objectName: "questionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Theme.spacingMedium
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: vm.questions
            readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)
            footer: Item { width: 1; height: Theme.spacingXXLarge }
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                width: questionList.width
                height: card.implicitHeight
                AppCard {
                    id: card
                    objectName: "mock-question-" + row.modelData.id
                    x: (row.width - width) / 2
                    width: questionList.columnWidth
                    ColumnLayout {
                        width: card.availableWidth
                        spacing: Theme.spacingMedium
                        RowLayout {
                            spacing: Theme.spacingSmall
                            Rectangle {
                                implicitWidth: badge.implicitWidth + 2 * Theme.spacingSmall
                                implicitHeight: badge.implicitHeight + Theme.spacingTiny
                                radius: Theme.radiusSmall
                                color: Theme.accent
                                Label {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: row.modelData.typeLabel
                                    font.pixelSize: 12
                                    color: Theme.onAccent
                                }
                            }
                            Label {
                                text: "第 " + row.modelData.number + " 题"
                                font.pixelSize: 14
                                font.bold: true
                                color: Theme.onSurface
                            }
                            Label {
                                visible: row.modelData.severalKeys
                                text: "多选"
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                        QuestionHtml {
                            Layout.fillWidth: true
                            html: row.modelData.title
                            styles: ({ body: "font-size: 16px; line-height: 1.5", p: "margin: 0" })
                        }
                        Label {
                            objectName: "optionsError-" + row.modelData.id
                            Layout.fillWidth: true
                            visible: row.modelData.optionsError !== ""
                            text: row.modelData.optionsError
                            wrapMode: Text.Wrap
                            color: Theme.failure
                        }
                        Repeater {
                            model: row.modelData.options
                            delegate: MockExamOptionRow {
                                required property var modelData
                                required property int index
                                objectName: "option-" + row.modelData.id + "-" + modelData.key
                                Layout.fillWidth: true
                                optionHtml: modelData.content
                                chosen: modelData.chosen
                                onClicked: vm.selectAnswer(row.modelData.id, modelData.key)
                            }
                        }
                    }
                }
            }
            NumberAnimation {
                id: listScroll
                target: questionList
                property: "contentY"
                duration: 300
                easing.type: Easing.InOutQuad
            }
        }
    }

    Rectangle {
        id: bottomBar
        visible: vm.ready
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: visible ? submitButton.implicitHeight + 2 * Theme.spacingMedium : 0
        color: Theme.cardColor
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Theme.outlineVariant }
        FilledButton {
            id: submitButton
            objectName: "submitExamButton"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingLarge }
            text: "提交考试"
            fillColor: Theme.success
            textColor: Theme.legibleOn(Theme.onAccent, Theme.success)
            busy: vm.submitting
            enabled: !vm.submitting && !vm.loading
            onClicked: vm.askSubmit()
        }
    }

    AppDialog {
        id: confirmDialog
        objectName: "submitConfirmDialog"
        title: "确认提交"
        contentItem: Column {
            spacing: Theme.spacingSmall
            Repeater {
                model: vm.confirmLines
                Label {
                    required property string modelData
                    text: modelData
                    font.pixelSize: 15
                    color: Theme.onSurface
                }
            }
        }
        buttons: [
            TextButton {
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "confirmSubmitButton"
                text: "确认提交"
                enabled: !vm.submitting
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: vm.confirmSubmit()
    }
}
