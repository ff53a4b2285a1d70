import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Answering a mock exam: the clock and progress in the bar, the question
// strip with the counts, one card per question, and "提交考试" at the bottom.
// The back arrow and Esc ask first while answers are not handed in.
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
        onQuestionScrollRequested: index => page.scrollToQuestion(index)
        onSubmitConfirmationRequested: confirmDialog.open()
        onLeaveConfirmationRequested: leaveDialog.open()
    }

    // Puts question `index` at the top of the list: the cards differ in
    // height, so the view finds the place itself; the scroll there is
    // animated and then set exactly.
    function scrollToQuestion(index) {
        questionList.scrolledByPage = true
        listScroll.stop()
        const from = questionList.contentY
        questionList.positionViewAtIndex(index, ListView.Beginning)
        if (!PageTransitions.reducedMotion) {
            const to = questionList.contentY
            questionList.contentY = from
            listScroll.targetIndex = index
            listScroll.from = from
            listScroll.to = to
            listScroll.restart()
        }
        questionList.scrolledByPage = false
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
        Row {
            visible: vm.ready
            spacing: Theme.spacingMedium
            Layout.alignment: Qt.AlignVCenter
            Label {
                objectName: "elapsedClock"
                text: vm.elapsedText
                font.pixelSize: Theme.fontSizeSubtitle
                font.bold: true
                color: bar.iconColor
            }
            Label {
                objectName: "progressText"
                text: vm.progressText
                font.pixelSize: Theme.fontSizeSubtitle
                color: bar.iconColor
            }
        }
    }

    Spinner {
        anchors.centerIn: parent
        visible: vm.ready && vm.status === "loading"
        running: visible
    }

    ColumnLayout {
        id: body
        visible: vm.ready && vm.status !== "loading"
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
            model: vm.questionRows
            delegate: Item {
                id: square
                required property var modelData
                required property int index
                width: 40
                height: 40
                readonly property bool current: index === vm.currentIndex
                // The question the user is at: ringed, its answered state still shown.
                Rectangle {
                    anchors.centerIn: parent
                    width: 38
                    height: 38
                    radius: Theme.radiusSmall + 3
                    visible: square.current
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.success
                }
                AbstractButton {
                    id: squareButton
                    objectName: "stripSquare-" + square.index
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "第" + square.modelData.number + "题"
                    Keys.onReturnPressed: KeyActivation.press(squareButton)
                    onClicked: vm.showQuestion(square.index)
                    background: Rectangle {
                        radius: Theme.radiusSmall
                        color: square.modelData.answered ? Theme.accent : Theme.surfaceContainerHighest
                        FocusRing { target: squareButton }
                    }
                    contentItem: Label {
                        text: square.modelData.number
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Theme.fontSizeSmall
                        font.bold: true
                        color: square.modelData.answered ? Theme.onAccent : Theme.onSurfaceVariant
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
            Layout.bottomMargin: vm.keepFailureText === "" ? Theme.spacingSmall : 0
            text: vm.countsText
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onSurfaceVariant
        }
        Label {
            objectName: "keepFailureText"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacingLarge
            Layout.bottomMargin: Theme.spacingSmall
            visible: vm.keepFailureText !== ""
            text: vm.keepFailureText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.failure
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
            model: vm.questionRows
            // A scroll of the user's own tells the strip which question is on top.
            property bool scrolledByPage: false
            onContentYChanged: {
                if (scrolledByPage || listScroll.running) return
                const top = indexAt(width / 2, contentY + 1)
                if (top >= 0) vm.questionShown(top)
            }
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
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onAccent
                                }
                            }
                            Label {
                                text: "第 " + row.modelData.number + " 题"
                                font.pixelSize: Theme.fontSizeBody
                                font.bold: true
                                color: Theme.onSurface
                            }
                            Label {
                                visible: row.modelData.severalKeys
                                text: "多选"
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onSurfaceVariant
                            }
                        }
                        QuestionHtml {
                            Layout.fillWidth: true
                            html: row.modelData.title
                            styles: ({ body: "font-size: " + Theme.fontSizeSubtitle + "px; line-height: 1.5", p: "margin: 0" })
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
                                spokenName: modelData.spokenName
                                chosen: modelData.chosen
                                onClicked: vm.selectAnswer(row.modelData.id, modelData.key)
                            }
                        }
                    }
                }
            }
            NumberAnimation {
                id: listScroll
                property int targetIndex: 0
                target: questionList
                property: "contentY"
                duration: 300
                easing.type: Easing.InOutQuad
                onFinished: {
                    questionList.scrolledByPage = true
                    questionList.positionViewAtIndex(targetIndex, ListView.Beginning)
                    questionList.scrolledByPage = false
                }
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
            enabled: !vm.submitting && vm.status !== "loading"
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
                    font.pixelSize: Theme.fontSizeBodyLarge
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

    AppDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "离开考试"
        text: vm.leaveText
        buttons: [
            TextButton {
                objectName: "stayButton"
                text: "继续答题"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "confirmLeaveButton"
                text: "离开"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: vm.confirmLeave()
    }
}
