import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One question read only, wherever a question is shown without being
// answered: its type badge, text and options (the right ones tinted with a
// check mark) or sub-questions on one card, the analysis and the right answer on another.
// `card` is the map of questionCardView; each text is question HTML, or
// Markdown when it holds no tag. It takes no input of its own.
ColumnLayout {
    id: root
    property var card: ({})

    spacing: Theme.spacingMedium

    AppCard {
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingMedium
            StatusChip {
                objectName: "questionTypeBadge"
                label: root.card.typeBadge || ""
                chipColor: Theme.accent
            }
            CardText {
                objectName: "questionStem"
                content: root.card.title
            }
            // A case-analysis or essay question: its sub-questions, as the practice screen asks them.
            Repeater {
                model: root.card.subQuestions || []
                delegate: SubQuestionPrompt {
                    required property var modelData
                    required property int index
                    objectName: "questionSubQuestion-" + index
                    Layout.fillWidth: true
                    heading: modelData.heading
                    html: modelData.html
                    styles: root.card.subQuestionStyles || ({})
                }
            }
            Repeater {
                model: root.card.options || []
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    objectName: "questionOption-" + modelData.key + (modelData.right ? "-right" : "")
                    Layout.fillWidth: true
                    implicitHeight: Math.max(48, optionRow.implicitHeight + 20)
                    radius: Theme.radiusMedium
                    color: modelData.right ? Theme.successContainer : Theme.surfaceContainerLow
                    border.width: 1
                    border.color: modelData.right ? Theme.success : Theme.outlineVariant
                    RowLayout {
                        id: optionRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                        anchors.leftMargin: Theme.spacingMedium
                        anchors.rightMargin: Theme.spacingMedium
                        spacing: Theme.spacingMedium
                        Rectangle {
                            implicitWidth: 30
                            implicitHeight: 30
                            radius: 15
                            color: option.modelData.right ? Theme.success : "transparent"
                            border.width: option.modelData.right ? 0 : 1.5
                            border.color: Theme.outline
                            Label {
                                anchors.centerIn: parent
                                text: option.modelData.key
                                font.bold: true
                                font.pixelSize: Theme.fontSizeBody
                                color: option.modelData.right ? Theme.successContainer : Theme.onSurface
                            }
                        }
                        CardText {
                            content: option.modelData.content
                            ink: option.modelData.right ? Theme.onSuccessContainer : Theme.onSurface
                        }
                        Icon {
                            visible: option.modelData.right
                            name: "check_circle"
                            size: 22
                            color: Theme.success
                        }
                    }
                }
            }
        }
    }

    AppCard {
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingMedium
            Label {
                text: "解析"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
            }
            CardText {
                objectName: "questionAnalysis"
                visible: root.card.analysis !== undefined && root.card.analysis.text !== ""
                content: root.card.analysis
            }
            Label {
                visible: root.card.analysis === undefined || root.card.analysis.text === ""
                text: "暂无解析"
                font.pixelSize: Theme.fontSizeBodyLarge
                color: Theme.onSurfaceVariant
            }
            Label {
                objectName: "questionRightAnswer"
                // Sub-questions have no keys to name.
                visible: (root.card.rightAnswer || "") !== ""
                Layout.fillWidth: true
                text: "正确答案: " + (root.card.rightAnswer || "")
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeBodyLarge
                font.bold: true
                color: Theme.success
            }
        }
    }

    // A text of the question: question HTML, or Markdown when it has no tag.
    component CardText: Item {
        id: holder
        property var content: ({})
        property color ink: Theme.onSurface
        Layout.fillWidth: true
        readonly property bool isHtml: !!content && content.html === true
        implicitHeight: isHtml ? htmlView.implicitHeight : markdown.implicitHeight
        QuestionHtml {
            id: htmlView
            width: parent.width
            visible: holder.isHtml
            html: holder.isHtml ? holder.content.text : ""
            textColor: holder.ink
            styles: ({ body: "font-size: " + Theme.fontSizeSubtitle + "px; line-height: 150%" })
        }
        TextEdit {
            id: markdown
            width: parent.width
            visible: !htmlView.visible
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.MarkdownText
            wrapMode: TextEdit.Wrap
            text: !holder.isHtml && holder.content ? (holder.content.text || "") : ""
            font.pixelSize: Theme.fontSizeSubtitle
            color: holder.ink
        }
    }
}
