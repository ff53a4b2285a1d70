import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A past paper against the clock: the question and the countdown in the
// bar with "交卷" and the answer card, one question a page, and the arrows
// below. Only the bar "模拟考试" until the entry transition has ended.
Item {
    id: page
    objectName: "mockExamInterfacePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    MockExamInterfacePageModel {
        id: vm
        route: page.route
        testPaperId: page.arguments.testPaperId || ""
        onSubmitConfirmationRequested: confirmDialog.open()
        onLeaveConfirmationRequested: leaveDialog.open()
    }

    // Turns the pager to `index`: the arrows animate, the answer card jumps.
    function turnTo(index, animated) {
        turning.stop()
        if (animated) {
            turning.to = index * pager.width
            turning.restart()
        } else {
            pager.contentX = index * pager.width
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
        backAction: function() { vm.back() }
        TextButton {
            objectName: "submitButton"
            visible: vm.status === "ready"
            enabled: !vm.submitting
            text: "交卷"
            textColor: bar.iconColor
            onClicked: vm.askSubmit()
        }
        IconButton {
            objectName: "answerCardButton"
            visible: vm.status === "ready"
            iconName: "grid_view"
            label: "答题卡"
            iconColor: bar.iconColor
            onClicked: answerCard.open()
        }
    }

    AsyncValueView {
        id: body
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        visible: vm.ready
        status: vm.status
        errorText: vm.errorText

        Item {
            anchors.fill: parent

            ListView {
                id: pager
                objectName: "questionPager"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: arrows.top }
                orientation: ListView.Horizontal
                snapMode: ListView.SnapOneItem
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                model: vm.questions
                cacheBuffer: width
                onContentXChanged: if (width > 0 && !turning.running) vm.setCurrentIndex(Math.round(contentX / width))
                onWidthChanged: contentX = vm.currentIndex * width

                delegate: ScrollColumn {
                    id: questionPage
                    required property string questionId
                    required property string titleHtml
                    required property bool severalKeys
                    required property string optionsStatus
                    required property string optionsError
                    required property var options
                    required property string chosenKeys
                    objectName: "questionPage-" + questionId
                    width: pager.width
                    height: pager.height
                    spacing: Theme.spacingMedium

                    QuestionHtml {
                        Layout.fillWidth: true
                        html: questionPage.titleHtml
                        styles: ({ body: "font-size: " + Theme.fontSizeTitleLarge + "px; line-height: 1.4", p: "margin: 0" })
                    }
                    Label {
                        text: questionPage.severalKeys ? "请选择答案（多选）" : "请选择答案"
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.outlineVariant
                    }
                    Spinner {
                        Layout.alignment: Qt.AlignHCenter
                        size: 32
                        visible: questionPage.optionsStatus === "loading"
                        running: visible
                    }
                    Label {
                        objectName: "optionsError"
                        Layout.fillWidth: true
                        visible: questionPage.optionsStatus === "error"
                        text: questionPage.optionsError
                        wrapMode: Text.Wrap
                        color: Theme.failure
                    }
                    Repeater {
                        model: questionPage.options
                        delegate: MockExamOptionRow {
                            required property var modelData
                            Layout.fillWidth: true
                            optionHtml: modelData.html
                            spokenName: modelData.spokenName
                            chosen: modelData.key !== "" && questionPage.chosenKeys.indexOf(modelData.key) >= 0
                            onClicked: vm.choose(questionPage.questionId, modelData.key)
                        }
                    }
                }

                NumberAnimation {
                    id: turning
                    target: pager
                    property: "contentX"
                    duration: PageTransitions.reducedMotion ? 0 : 300
                    easing.type: Easing.InOutQuad
                    onFinished: vm.setCurrentIndex(Math.round(pager.contentX / pager.width))
                }
            }

            Rectangle {
                id: arrows
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 56
                color: Theme.cardColor
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 1
                    color: Theme.outlineVariant
                }
                RowLayout {
                    anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingLarge }
                    IconButton {
                        objectName: "previousButton"
                        iconName: "arrow_back_ios_new"
                        label: "上一题"
                        enabled: vm.canGoBack
                        onClicked: page.turnTo(vm.currentIndex - 1, true)
                    }
                    Item { Layout.fillWidth: true }
                    IconButton {
                        objectName: "nextButton"
                        iconName: "arrow_forward_ios"
                        label: "下一题"
                        enabled: vm.canGoForward
                        onClicked: page.turnTo(vm.currentIndex + 1, true)
                    }
                }
            }
        }
    }

    Sheet {
        id: answerCard
        objectName: "answerCardSheet"
        parent: page
        maxWidth: 640
        contentItem: ColumnLayout {
            spacing: Theme.spacingMedium
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "答题卡"
                    font.pixelSize: Theme.fontSizeTitleLarge
                    font.bold: true
                    color: Theme.onSurface
                }
                IconButton {
                    iconName: "close"
                    label: "关闭"
                    onClicked: answerCard.close()
                }
            }
            // A long paper in a short window: the cells scroll under the title.
            Flickable {
                id: cellsFlick
                objectName: "answerCardCells"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: cells.implicitHeight
                contentWidth: width
                contentHeight: cells.implicitHeight
                clip: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                // Shown whenever the cells scroll, so the rows below the edge are not missed.
                ScrollBar.vertical: ScrollBar {
                    objectName: "answerCardScrollBar"
                    policy: cellsFlick.contentHeight > cellsFlick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }
                GridLayout {
                    id: cells
                    x: (parent.width - implicitWidth) / 2
                    columns: 5
                    columnSpacing: 10
                    rowSpacing: 10
                    // Square cells, five to a row, no larger than a comfortable tap.
                    readonly property real cellSize: Math.min(56, (answerCard.availableWidth - 4 * columnSpacing) / 5)
                    Repeater {
                        model: vm.answerCardRows
                        delegate: AbstractButton {
                            id: cell
                            required property var modelData
                            required property int index
                            objectName: "answerCell-" + index
                            Layout.preferredWidth: cells.cellSize
                            Layout.preferredHeight: cells.cellSize
                            focusPolicy: Qt.StrongFocus
                            Keys.onReturnPressed: KeyActivation.press(cell)
                            Keys.onEnterPressed: KeyActivation.press(cell)
                            onClicked: {
                                page.turnTo(index, false)
                                vm.setCurrentIndex(index)
                                answerCard.close()
                            }
                            background: Rectangle {
                                radius: Theme.radiusSmall
                                color: cell.modelData.answered ? Theme.accent : "transparent"
                                border.width: cell.modelData.answered ? 0 : 1
                                border.color: Theme.outline
                                FocusRing { target: cell }
                            }
                            contentItem: Label {
                                text: cell.modelData.number
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: Theme.fontSizeBodyLarge
                                font.bold: cell.modelData.answered
                                color: cell.modelData.answered ? Theme.onAccent : Theme.onSurface
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDialog
        objectName: "submitDialog"
        title: "提交试卷"
        text: "确认要交卷吗？"
        buttons: [
            TextButton {
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "confirmSubmit"
                text: "提交"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: vm.confirmSubmit()
    }

    AppDialog {
        id: leaveDialog
        objectName: "leaveDialog"
        title: "离开考试"
        text: "本次作答不会保存，离开后需重新开始。"
        buttons: [
            TextButton {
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
