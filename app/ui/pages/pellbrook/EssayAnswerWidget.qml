import QtQuick
import QtQuick.Controls
import Pellbrook

// The reference-answer card of a case-analysis or essay question: the
// reference answer whole, or one titled section per sub-question, then the
// summary of the user's marks (or, in a daily set, of what was filled in).
Rectangle {
    id: root
    property EssayAnswerWidgetModel model
    readonly property real fontMultiple: model ? model.fontMultiple : 1.0

    objectName: "essay-reference-card"
    height: column.height + 32
    radius: 12
    color: Theme.cardColor
    border.width: 1
    border.color: Theme.outlineVariant

    Column {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 16

        Row {
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lightbulb"
                size: 22
                color: root.model.bulbColor
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "参考答案"
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
        }

        QuestionHtml {
            objectName: "essay-reference-whole"
            visible: !root.model.splitIntoSections
            width: parent.width
            html: visible ? root.model.wholeHtml : ""
            styles: root.model.styles
            textColor: Theme.onSurface
        }

        // Split: an introduction in front of the first marker, then the sections.
        QuestionHtml {
            objectName: "essay-reference-leading"
            visible: root.model.splitIntoSections && root.model.leadingHtml !== ""
            width: parent.width
            html: root.model.leadingHtml
            styles: root.model.styles
            textColor: Theme.onSurface
        }
        Repeater {
            model: root.model.sections
            delegate: Column {
                required property var modelData
                required property int index
                objectName: "essay-reference-section-" + index
                width: column.width
                spacing: 8
                Label {
                    width: parent.width
                    text: modelData.title
                    wrapMode: Text.Wrap
                    font.pixelSize: 15 * root.fontMultiple
                    font.bold: true
                    color: root.model.accentColor
                }
                QuestionHtml {
                    width: parent.width
                    html: modelData.html
                    styles: root.model.styles
                    textColor: Theme.onSurface
                }
            }
        }

        Rectangle {
            objectName: "essay-summary"
            width: parent.width
            height: summaryRow.height + 24
            radius: 8
            color: root.model.summaryBackground
            border.width: 1
            border.color: root.model.summaryBorder

            Row {
                id: summaryRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Icon {
                    id: summaryIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.model.summaryIcon
                    size: 20
                    color: root.model.summaryAccent
                }
                Label {
                    objectName: "essay-summary-text"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - summaryIcon.width - parent.spacing
                    text: root.model.summaryText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * root.fontMultiple
                    font.bold: root.model.summaryBold
                    color: root.model.summaryAccent
                }
            }
        }
    }
}
