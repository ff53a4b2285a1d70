import QtQuick
import QtQuick.Controls
import Pellbrook

// The reference-answer card of a case-analysis or essay question: the
// reference answer whole, or one titled section per sub-question, then the
// summary of the user's marks (or, in a daily set, of what was filled in).
AppCard {
    id: root
    property EssayAnswerWidgetModel model
    readonly property real fontMultiple: model ? model.fontMultiple : 1.0

    objectName: "essay-reference-card"

    Column {
        id: column
        width: root.availableWidth
        spacing: Theme.spacingLarge

        Row {
            spacing: Theme.spacingSmall
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "lightbulb"
                size: 22
                color: Theme.warning
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "参考答案"
                font.pixelSize: Theme.fontSizeTitle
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
                spacing: Theme.spacingSmall
                Label {
                    width: parent.width
                    text: modelData.title
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSizeBodyLarge * root.fontMultiple
                    font.bold: true
                    color: Theme.accent
                }
                QuestionHtml {
                    width: parent.width
                    html: modelData.html
                    styles: root.model.styles
                    textColor: Theme.onSurface
                }
            }
        }

        // Its colour says how far the marking (or the filling in) has come.
        Rectangle {
            id: summary
            objectName: "essay-summary"
            readonly property color tone: root.model.summaryTone === "right" ? Theme.success
                                          : root.model.summaryTone === "pending" ? Theme.accent : Theme.warning
            width: parent.width
            height: summaryRow.height + 2 * Theme.spacingMedium
            radius: Theme.radiusMedium
            color: Theme.withAlpha(tone, 0.1)
            border.width: 1
            border.color: tone

            Row {
                id: summaryRow
                x: Theme.spacingMedium
                y: Theme.spacingMedium
                width: parent.width - 2 * Theme.spacingMedium
                spacing: Theme.spacingSmall
                Icon {
                    id: summaryIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.model.summaryIcon
                    size: 20
                    color: summary.tone
                }
                Label {
                    objectName: "essay-summary-text"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - summaryIcon.width - parent.spacing
                    text: root.model.summaryText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSizeBody * root.fontMultiple
                    font.bold: root.model.summaryBold
                    color: Theme.onSurface
                }
            }
        }
    }
}
