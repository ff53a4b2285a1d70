import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// One page of the practice pager: row `row` of the screen's question list
// with the question card, the options (or the answer input of a
// case-analysis or essay question) and, once answered or in recite mode, the
// result panel and the analysis (or the reference answer). An answer goes straight to `screen`. Scrolls
// vertically and keeps its offset per question in `scrollMemory`.
Item {
    id: root
    property int row: -1
    property PracticeQuestionListModel questions
    property PracticePageModel screen
    property bool reciteMode
    property real fontMultiple: 1.0
    property bool dailyFooterShown
    property QtObject scrollMemory: null
    readonly property PracticeQuestionPageModel pageModel: page

    objectName: "practice-question-page"

    PracticeQuestionPageModel {
        id: page
        questions: root.questions
        row: root.row
        screen: root.screen
        reciteMode: root.reciteMode
        fontMultiple: root.fontMultiple
        themeName: Theme.name
        dailyFooterShown: root.dailyFooterShown
    }

    // Another question in this page: open it where it was left.
    readonly property string shownQuestionId: page.questionId
    onShownQuestionIdChanged: {
        scroller.revealResult = false
        scroller.revealed = null
        scroller.restoreOffset()
    }

    readonly property color textColor: Theme.onSurface
    readonly property color mutedColor: Theme.onSurfaceVariant

    // Paging brought this question into view: the keyboard focus goes to what
    // takes its answer (the model's arrivalFocus); false when nothing does.
    function takeArrivalFocus() {
        if (page.arrivalFocus === "option") {
            const first = optionRepeater.itemAt(0)
            if (!first) return false
            first.forceActiveFocus(Qt.TabFocusReason)
            // A page not yet taking input (paging still settles) refuses the focus.
            return first.activeFocus
        }
        return page.arrivalFocus === "answerField" && essayInput.takeFocus()
    }

    // The option at `index` takes the keyboard focus, when there is one.
    function focusOption(index) {
        const target = optionRepeater.itemAt(index)
        if (target) target.forceActiveFocus(Qt.TabFocusReason)
    }

    // An answer given here: its result is scrolled into view once it shows.
    function answerWith(optionIndex) {
        scroller.revealResult = true
        page.tapOption(optionIndex)
    }
    function confirmAnswer() {
        scroller.revealResult = true
        page.confirmPicks()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.y + column.height + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // The offset still to apply once the content is tall enough for it.
        property real pendingOffset: -1
        // An answer was just given: its result is scrolled into view once shown
        // (on a short window it appears below the options), and kept there
        // while the page grows under it, until the user scrolls.
        property bool revealResult: false
        property Item revealed: null
        function showResult(item) {
            revealResult = false
            pendingOffset = -1
            revealed = item
            keepRevealed()
        }
        function keepRevealed() {
            if (revealed) contentY = Scrolling.contentYToShow(scroller, revealed, 12)
        }

        function restoreOffset() {
            pendingOffset = root.scrollMemory ? root.scrollMemory.offsetFor(page.questionId) : 0
            applyPendingOffset()
        }
        function applyPendingOffset() {
            if (pendingOffset < 0) return
            const reachable = Math.max(0, contentHeight - height)
            contentY = Math.min(pendingOffset, reachable)
            // Before the first layout the height is 0 and any offset looks reachable.
            if (height > 0 && reachable >= pendingOffset) pendingOffset = -1
        }
        Component.onCompleted: restoreOffset()
        onContentHeightChanged: { applyPendingOffset(); keepRevealed() }
        onHeightChanged: { applyPendingOffset(); keepRevealed() }
        // Drags, the wheel and the scroll bar all land here.
        onMovementStarted: { pendingOffset = -1; revealed = null }
        onContentYChanged: {
            if (pendingOffset < 0 && root.scrollMemory) root.scrollMemory.remember(page.questionId, contentY)
        }

        // A reading-width column, centred on wide windows.
        Column {
            id: column
            width: Math.min(scroller.width - 24, Theme.readingWidth)
            x: (scroller.width - width) / 2
            y: 8
            spacing: 12

            // The question card.
            Rectangle {
                width: parent.width
                height: card.height + 32
                radius: 12
                color: Theme.cardColor
                border.width: 1
                border.color: Theme.outlineVariant

                Column {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12

                    Row {
                        spacing: 10
                        Rectangle {
                            objectName: "question-type-badge"
                            width: badgeText.implicitWidth + 16
                            height: badgeText.implicitHeight + 6
                            radius: 4
                            color: Theme.accent
                            anchors.verticalCenter: parent.verticalCenter
                            Label {
                                id: badgeText
                                anchors.centerIn: parent
                                text: page.typeBadge
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onAccent
                            }
                        }
                        Label {
                            text: page.numberText
                            font.pixelSize: Theme.fontSizeBody
                            color: root.mutedColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        // The answer given is kept on this computer, not yet on the server.
                        Rectangle {
                            objectName: "question-upload-pending"
                            visible: page.uploadPending
                            anchors.verticalCenter: parent.verticalCenter
                            width: pendingMark.implicitWidth + 12
                            height: pendingMark.implicitHeight + 4
                            radius: height / 2
                            color: Theme.tertiaryContainer
                            border.width: 1
                            border.color: Theme.tertiary
                            Row {
                                id: pendingMark
                                anchors.centerIn: parent
                                spacing: 3
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "cloud_upload"
                                    size: 14
                                    color: Theme.onTertiaryContainer
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "未上传"
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onTertiaryContainer
                                }
                            }
                        }
                    }
                    QuestionHtml {
                        width: parent.width
                        html: page.titleHtml
                        styles: page.titleStyles
                        textColor: root.textColor
                    }
                }
            }

            // The options of a choice question.
            Column {
                width: parent.width
                spacing: 8
                visible: !page.isEssay

                Label {
                    objectName: "options-error"
                    width: parent.width
                    visible: page.optionsError !== ""
                    text: page.optionsError
                    wrapMode: Text.Wrap
                    color: Theme.failure
                }

                Repeater {
                    id: optionRepeater
                    model: page.options
                    delegate: Rectangle {
                        id: option
                        required property var modelData
                        required property int index
                        objectName: "question-option-" + modelData.key
                        width: parent.width
                        height: Math.max(keyCircle.height, optionHtml.height) + 24
                        radius: 12
                        color: modelData.background
                        border.width: 2
                        border.color: modelData.border

                        Rectangle {
                            id: keyCircle
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 32
                            height: 32
                            radius: 16
                            color: option.modelData.border
                            Label {
                                anchors.centerIn: parent
                                text: option.modelData.key
                                font.bold: true
                                font.pixelSize: Theme.fontSizeBodyLarge
                                color: option.modelData.keyText
                            }
                        }
                        QuestionHtml {
                            id: optionHtml
                            x: keyCircle.x + keyCircle.width + 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: (missedMark.visible ? missedMark.x - 8 : parent.width - 14) - x
                            html: option.modelData.html
                            styles: page.optionStyles
                            textColor: root.textColor
                        }
                        // A right key the answer left out: said in words, not by colour alone.
                        Rectangle {
                            id: missedMark
                            objectName: "question-option-missed-" + option.modelData.key
                            visible: option.modelData.missed === true
                            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                            width: missedRow.implicitWidth + 14
                            height: missedRow.implicitHeight + 6
                            radius: height / 2
                            color: option.modelData.border
                            Row {
                                id: missedRow
                                anchors.centerIn: parent
                                spacing: 3
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "error_outline"
                                    size: 15
                                    color: option.modelData.keyText
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "漏选"
                                    font.pixelSize: Theme.fontSizeSmall
                                    font.bold: true
                                    color: option.modelData.keyText
                                }
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: page.optionsTappable
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: root.answerWith(option.index)
                        }
                        // Tab reaches an option that takes taps; Enter or Space picks it.
                        activeFocusOnTab: page.optionsTappable
                        Keys.onSpacePressed: root.answerWith(option.index)
                        Keys.onReturnPressed: root.answerWith(option.index)
                        Keys.onEnterPressed: root.answerWith(option.index)
                        // Down and Up move between the options; the last and first keep the focus.
                        Keys.onDownPressed: root.focusOption(option.index + 1)
                        Keys.onUpPressed: root.focusOption(option.index - 1)
                        // The arrow keys page from a focused option as from the pager.
                        Keys.onLeftPressed: (event) => {
                            if (root.screen) root.screen.previous(true)
                            else event.accepted = false
                        }
                        Keys.onRightPressed: (event) => {
                            if (root.screen) root.screen.next(true)
                            else event.accepted = false
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: option.modelData.missed === true ? option.modelData.key + " 漏选"
                                                                          : option.modelData.key
                        FocusRing {}
                    }
                }

                // Several right keys: picks are confirmed as one answer.
                Row {
                    visible: page.multipleChoice && page.optionsTappable
                    spacing: 12
                    topPadding: 4
                    FilledButton {
                        objectName: "confirm-answer-button"
                        focusPolicy: Qt.TabFocus
                        text: "确认答案"
                        enabled: page.canConfirm
                        onClicked: root.confirmAnswer()
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "多选题：选出全部正确选项后确认"
                        font.pixelSize: Theme.fontSizeSmall
                        color: root.mutedColor
                    }
                }
            }

            // The answer input of a case-analysis or essay question.
            EssayQuestionWidget {
                id: essayInput
                visible: page.isEssay
                width: parent.width
                model: page.essay
                scroller: scroller
            }

            // The result panel.
            Rectangle {
                id: resultPanel
                objectName: "question-result-panel"
                onVisibleChanged: if (visible && scroller.revealResult) Qt.callLater(scroller.showResult, resultPanel)
                visible: page.showResult
                width: parent.width
                height: resultRow.height + 32
                radius: 12
                color: page.resultBackground
                border.width: page.resultBorder.a > 0 ? 1 : 0
                border.color: page.resultBorder

                Row {
                    id: resultRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    Icon {
                        name: page.resultIcon
                        size: 32
                        color: page.resultAccent
                    }
                    Column {
                        width: parent.width - 44
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
                        Label {
                            visible: text !== ""
                            text: page.resultHeading
                            font.pixelSize: Theme.fontSizeTitle
                            font.bold: true
                            color: page.resultAccent
                        }
                        Label {
                            text: page.resultCorrectAnswer
                            font.pixelSize: Theme.fontSizeBody
                            color: root.textColor
                        }
                        Label {
                            visible: text !== ""
                            text: page.resultMyAnswer
                            font.pixelSize: Theme.fontSizeBody
                            color: root.textColor
                        }
                    }
                }
            }

            // The analysis of a choice question.
            Rectangle {
                objectName: "question-analysis-card"
                visible: page.showAnalysis && !page.isEssay
                width: parent.width
                height: analysisColumn.height + 32
                radius: 12
                color: Theme.cardColor
                border.width: 1
                border.color: Theme.outlineVariant

                Column {
                    id: analysisColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    Row {
                        spacing: 8
                        Icon {
                            name: "lightbulb"
                            size: 22
                            color: Theme.warning
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: "试题解析"
                            font.pixelSize: Theme.fontSizeTitle
                            font.bold: true
                            color: root.textColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    QuestionHtml {
                        width: parent.width
                        html: page.analysisHtml
                        styles: page.analysisStyles
                        textColor: root.textColor
                    }
                }
            }

            // The reference answer of a case-analysis or essay question, with the summary.
            EssayAnswerWidget {
                visible: page.showAnalysis && page.isEssay
                width: parent.width
                model: page.reference
            }

            // The current question's comments, once it is answered (or in recite mode).
            CommentSection {
                width: parent.width
                screen: root.screen
                row: root.row
            }

            // Room to scroll the end of the page clear of the bottom bar.
            Item {
                width: parent.width
                height: page.bottomSpacing
            }
        }
    }
}
