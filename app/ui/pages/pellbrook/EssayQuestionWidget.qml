import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// The answer input of a case-analysis or essay question: a card per
// sub-question with a multi-line field while the question is open, then the
// sub-answer in a box tinted by the user's mark with the two mark buttons;
// under the last card the submit button. Behaviour lives in `model`.
// Keyboard: Tab and Shift+Tab leave a field (Enter starts a new line); Esc
// goes on to the screen, which hands the arrow keys back to the pager.
Column {
    id: root
    property EssayQuestionWidgetModel model
    readonly property real fontMultiple: model ? model.fontMultiple : 1.0
    spacing: 12

    Repeater {
        model: root.model
        delegate: Rectangle {
            id: card
            required property int index
            required property string heading
            required property string html
            required property string answer
            required property bool showAnswerBox
            required property string mark
            required property bool canMark
            required property color boxBackground
            required property color boxBorder
            required property color boxAccent

            objectName: "essay-card-" + index
            width: root.width
            height: cardColumn.height + 32
            radius: 12
            color: Theme.cardColor
            border.width: 1
            border.color: Theme.outlineVariant

            // The working answer changed elsewhere: the field follows, unless it
            // already shows it (the field's own typing) or is composing.
            onAnswerChanged: root.model.pushText(field, answer)

            Column {
                id: cardColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "help_outline"
                        size: 20 * root.fontMultiple
                        color: root.model.accentColor
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.heading
                        font.pixelSize: 16 * root.fontMultiple
                        font.bold: true
                        color: root.model.accentColor
                    }
                }

                QuestionHtml {
                    width: parent.width
                    html: card.html
                    styles: root.model.subQuestionStyles
                    textColor: Theme.onSurface
                }

                // Four lines high, growing to six, then scrolling.
                Rectangle {
                    id: fieldFrame
                    visible: root.model.showFields
                    width: parent.width
                    height: Math.min(Math.max(field.implicitHeight, field.linesHigh(4)), field.linesHigh(6))
                    radius: 8
                    color: Theme.surfaceContainerHighest
                    border.width: field.activeFocus ? 1.5 : 1
                    border.color: field.activeFocus ? root.model.accentColor : Theme.outline

                    ScrollView {
                        id: fieldScroll
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

                        TextArea {
                            id: field
                            objectName: "essay-field-" + card.index
                            function linesHigh(lines) {
                                return lines * fieldMetrics.lineSpacing + topPadding + bottomPadding + 2
                            }
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            placeholderText: "请输入你的答案..."
                            placeholderTextColor: Theme.onSurfaceVariant
                            color: Theme.onSurface
                            selectionColor: root.model.accentColor
                            font.pixelSize: 14 * root.fontMultiple
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 10
                            bottomPadding: 10
                            background: null
                            Accessible.name: card.heading
                            FontMetrics { id: fieldMetrics; font: field.font }

                            Component.onCompleted: root.model.pushText(field, card.answer)
                            onTextChanged: root.model.updateAnswer(card.index, text)
                            Keys.onTabPressed: (event) => field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onBacktabPressed: (event) => field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        }
                    }
                }

                // Submitted or recited: the sub-answer, tinted by its mark.
                Rectangle {
                    objectName: "essay-answer-box-" + card.index
                    visible: card.showAnswerBox
                    width: parent.width
                    height: boxColumn.height + 24
                    radius: 8
                    color: card.boxBackground
                    border.width: 1
                    border.color: card.boxBorder

                    Column {
                        id: boxColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Row {
                            spacing: 4
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "person"
                                size: 18 * root.fontMultiple
                                color: card.boxAccent
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "你的答案："
                                font.pixelSize: 14 * root.fontMultiple
                                font.bold: true
                                color: card.boxAccent
                            }
                        }
                        Label {
                            width: parent.width
                            text: card.answer
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14 * root.fontMultiple
                            lineHeight: 1.6
                            color: Theme.onSurface
                        }
                    }
                }

                Row {
                    visible: card.canMark
                    spacing: 12
                    MarkButton {
                        objectName: "essay-mark-right-" + card.index
                        text: "标记为正确"
                        iconName: "check"
                        fillColor: root.model.markRightColor
                        onClicked: root.model.markAnswer(card.index, true)
                    }
                    MarkButton {
                        objectName: "essay-mark-wrong-" + card.index
                        text: "标记为错误"
                        iconName: "close"
                        fillColor: root.model.markWrongColor
                        onClicked: root.model.markAnswer(card.index, false)
                    }
                }
            }
        }
    }

    FilledButton {
        objectName: "essay-submit-button"
        visible: root.model.showFields
        width: root.width
        height: 48
        text: "提交答案"
        font.pixelSize: 16
        enabled: root.model.canSubmit
        fillColor: root.model.accentColor
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing {}
        onClicked: root.model.submitAnswers()
    }

    // A mark button: an icon and a label on white over the mark's colour.
    component MarkButton: FilledButton {
        id: markButton
        property string iconName
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        FocusRing {}
        contentItem: Row {
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: markButton.iconName
                size: 18
                color: markButton.textColor
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: markButton.text
                font: markButton.font
                color: markButton.textColor
            }
        }
    }
}
