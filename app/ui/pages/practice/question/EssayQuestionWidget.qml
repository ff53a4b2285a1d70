import QtQuick
import QtQuick.Controls
import Pellbrook

// The answer input of a case-analysis or essay question: a card per
// sub-question with a multi-line field while the question is open, then the
// sub-answer in a box tinted by the user's mark with the two mark buttons;
// under the last card the submit button. Behaviour lives in `model`.
// Keyboard: Tab and Shift+Tab leave a field (Enter starts a new line); Esc
// goes on to the screen, which hands the arrow keys back to the pager. A
// field that takes the focus is scrolled into view in `scroller`.
Column {
    id: root
    property EssayQuestionWidgetModel model
    // The page's scrolling view, if any.
    property Flickable scroller
    readonly property real fontMultiple: model ? model.fontMultiple : 1.0
    spacing: Theme.spacingMedium

    // The keyboard focus to the first sub-question's field; false when none shows.
    function takeFocus() {
        const first = cards.itemAt(0)
        if (!first || !root.model.showFields) return false
        first.takeFieldFocus()
        return true
    }

    function reveal(item) {
        if (root.scroller) root.scroller.contentY = Scrolling.contentYToShow(root.scroller, item, Theme.spacingLarge)
    }

    Repeater {
        id: cards
        model: root.model
        delegate: AppCard {
            id: card
            required property int index
            required property string heading
            required property string html
            required property string answer
            required property bool showAnswerBox
            required property string mark
            required property bool canMark

            objectName: "essay-card-" + index
            width: root.width

            function takeFieldFocus() { fieldFrame.takeFocus() }

            // The working answer changed elsewhere: the field follows, unless it
            // already shows it (the field's own typing) or is composing.
            onAnswerChanged: root.model.pushText(fieldFrame.field, answer)

            Column {
                width: card.availableWidth
                spacing: Theme.spacingMedium

                SubQuestionPrompt {
                    width: parent.width
                    heading: card.heading
                    html: card.html
                    styles: root.model.subQuestionStyles
                    fontMultiple: root.fontMultiple
                }

                // Four lines high, growing to six, then scrolling.
                AutoGrowTextArea {
                    id: fieldFrame
                    visible: root.model.showFields
                    width: parent.width
                    fieldName: "essay-field-" + card.index
                    placeholderText: "请输入你的答案..."
                    accessibleName: card.heading
                    font.pixelSize: Theme.fontSizeBody * root.fontMultiple
                    verticalPadding: Theme.spacingMedium
                    minLines: 4
                    maxLines: 6
                    Component.onCompleted: root.model.pushText(fieldFrame.field, card.answer)
                    onTextChanged: root.model.updateAnswer(card.index, text)
                    onEditingChanged: if (editing) root.reveal(fieldFrame)
                }

                // Submitted or recited: the sub-answer, tinted by its mark.
                Rectangle {
                    id: answerBox
                    objectName: "essay-answer-box-" + card.index
                    readonly property color tint: card.mark === "right" ? Theme.successContainer
                                                  : card.mark === "wrong" ? Theme.failureContainer
                                                  : Theme.surfaceContainerHigh
                    readonly property color edge: card.mark === "right" ? Theme.success
                                                  : card.mark === "wrong" ? Theme.failure : Theme.outline
                    readonly property color ink: card.mark === "right" ? Theme.onSuccessContainer
                                                 : card.mark === "wrong" ? Theme.onFailureContainer
                                                 : Theme.onSurfaceVariant
                    visible: card.showAnswerBox
                    width: parent.width
                    height: boxColumn.height + 2 * Theme.spacingMedium
                    radius: Theme.radiusMedium
                    color: tint
                    border.width: 1
                    border.color: edge

                    Column {
                        id: boxColumn
                        x: Theme.spacingMedium
                        y: Theme.spacingMedium
                        width: parent.width - 2 * Theme.spacingMedium
                        spacing: Theme.spacingTiny
                        Row {
                            spacing: Theme.spacingTiny
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "person"
                                size: 18 * root.fontMultiple
                                color: answerBox.ink
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "你的答案："
                                font.pixelSize: Theme.fontSizeBody * root.fontMultiple
                                font.bold: true
                                color: answerBox.ink
                            }
                        }
                        Label {
                            width: parent.width
                            text: card.answer
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: Theme.fontSizeBody * root.fontMultiple
                            lineHeight: 1.6
                            color: Theme.onSurface
                        }
                    }
                }

                // Filled in the mark's colour with its pale tone as text: legible in every theme.
                Row {
                    id: markRow
                    visible: card.canMark
                    spacing: Theme.spacingMedium
                    FilledButton {
                        objectName: "essay-mark-right-" + card.index
                        text: "标记为正确"
                        iconName: "check"
                        focusPolicy: Qt.TabFocus
                        fillColor: Theme.onSuccessContainer
                        textColor: Theme.successContainer
                        onActiveFocusChanged: if (activeFocus) root.reveal(markRow)
                        onClicked: root.model.markAnswer(card.index, true)
                    }
                    FilledButton {
                        objectName: "essay-mark-wrong-" + card.index
                        text: "标记为错误"
                        iconName: "close"
                        focusPolicy: Qt.TabFocus
                        fillColor: Theme.onFailureContainer
                        textColor: Theme.failureContainer
                        onActiveFocusChanged: if (activeFocus) root.reveal(markRow)
                        onClicked: root.model.markAnswer(card.index, false)
                    }
                }
            }
        }
    }

    FilledButton {
        id: submitButton
        objectName: "essay-submit-button"
        visible: root.model.showFields
        width: root.width
        height: 48
        text: "提交答案"
        font.pixelSize: Theme.fontSizeSubtitle
        enabled: root.model.canSubmit
        focusPolicy: Qt.TabFocus
        onActiveFocusChanged: if (activeFocus) root.reveal(submitButton)
        onClicked: root.model.submitAnswers()
    }
}
