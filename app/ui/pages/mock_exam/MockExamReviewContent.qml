import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// What both review dialogs show of one answer: the question in a box,
// "选项" and the option rows (or why they cannot be read), "你的答案" beside
// "正确答案", and "解析" when there is one. `card` is a review card.
ColumnLayout {
    id: content
    property var card: ({})
    readonly property var htmlStyles: ({ body: "margin: 0; padding: 0", p: "margin: 0; padding: 0" })

    spacing: Theme.spacingMedium

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: title.implicitHeight + 2 * Theme.spacingLarge
        radius: Theme.radiusMedium
        color: Theme.surfaceContainer
        QuestionHtml {
            id: title
            objectName: "reviewTitle"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingLarge }
            html: content.card.titleHtml || ""
            styles: ({ body: "font-size: " + Theme.fontSizeSubtitle + "px; line-height: 1.6; margin: 0; padding: 0", p: "margin: 0; padding: 0" })
        }
    }

    Label {
        text: "选项"
        font.pixelSize: Theme.fontSizeSubtitle
        font.bold: true
        color: Theme.onSurface
    }
    Label {
        objectName: "optionsError"
        Layout.fillWidth: true
        visible: !!content.card.optionsError
        text: content.card.optionsError || ""
        wrapMode: Text.Wrap
        color: Theme.failure
    }
    Repeater {
        model: content.card.options || []
        delegate: MockExamReviewOptionRow {
            required property var modelData
            Layout.fillWidth: true
            option: modelData
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingMedium
        Repeater {
            model: [
                { name: "myAnswerBox", label: "你的答案", icon: content.card.myAnswerIcon || "cancel", value: content.card.myAnswer || "",
                  fill: content.card.myAnswerFill, edge: content.card.myAnswerEdge, ink: content.card.myAnswerInk },
                { name: "rightAnswerBox", label: "正确答案", icon: "check_circle", value: content.card.rightAnswer || "",
                  fill: content.card.rightAnswerFill, edge: content.card.rightAnswerEdge, ink: content.card.rightAnswerInk }
            ]
            delegate: Rectangle {
                required property var modelData
                objectName: modelData.name
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: box.implicitHeight + 2 * Theme.spacingMedium
                radius: Theme.radiusMedium
                color: modelData.fill || "transparent"
                border.width: 1
                border.color: modelData.edge || Theme.outlineVariant
                ColumnLayout {
                    id: box
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingMedium }
                    spacing: Theme.spacingTiny
                    RowLayout {
                        spacing: Theme.spacingTiny
                        Icon { name: modelData.icon; size: 18; color: modelData.ink || Theme.onSurface }
                        Label { text: modelData.label; font.pixelSize: Theme.fontSizeSmall; color: modelData.ink || Theme.onSurface }
                    }
                    Label {
                        objectName: modelData.name + "Value"
                        text: modelData.value
                        font.pixelSize: Theme.fontSizeTitle
                        font.bold: true
                        color: modelData.ink || Theme.onSurface
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "analysisBox"
        Layout.fillWidth: true
        visible: !!content.card.analysisHtml
        implicitHeight: analysis.implicitHeight + 2 * Theme.spacingLarge
        radius: Theme.radiusMedium
        color: Theme.surfaceContainerHigh
        ColumnLayout {
            id: analysis
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingLarge }
            spacing: Theme.spacingSmall
            RowLayout {
                spacing: Theme.spacingTiny
                Icon { name: "lightbulb"; size: 18; color: Theme.accent }
                Label { text: "解析"; font.pixelSize: Theme.fontSizeBodyLarge; font.bold: true; color: Theme.onSurface }
            }
            QuestionHtml {
                Layout.fillWidth: true
                html: content.card.analysisHtml || ""
                styles: ({ body: "font-size: " + Theme.fontSizeBody + "px; line-height: 1.6; margin: 0; padding: 0", p: "margin: 0; padding: 0" })
            }
        }
    }
}
