import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The read-only view of one question: its type, the stem, the options with
// the right ones marked, the analysis and the right answer. `card` is the map
// of questionCardView. It takes no input of its own.
ScrollView {
    id: root
    property var card: ({})
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: root.availableWidth
        spacing: 0

        Rectangle {
            objectName: "questionTypeBadge"
            Layout.topMargin: 16
            Layout.leftMargin: 16
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: badge.implicitHeight + 8
            radius: 4
            color: Theme.primaryContainer
            border.width: 1
            border.color: Theme.withAlpha(Theme.onPrimaryContainer, 0.25)
            Label {
                id: badge
                anchors.centerIn: parent
                text: root.card.typeBadge || ""
                font.pixelSize: 12
                font.bold: true
                color: Theme.onPrimaryContainer
            }
        }

        CardContent {
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            content: root.card.title
        }

        ColumnLayout {
            Layout.topMargin: 24
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: root.card.options || []
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    objectName: "questionOption-" + modelData.key + (modelData.right ? "-right" : "")
                    Layout.fillWidth: true
                    implicitHeight: optionRow.implicitHeight + 24
                    radius: 8
                    color: modelData.right ? Theme.successContainer : Theme.cardColor
                    border.width: 1
                    border.color: modelData.right ? Theme.success : Theme.outlineVariant
                    RowLayout {
                        id: optionRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 12
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 28
                            implicitHeight: 28
                            radius: 14
                            // Inverse of the row's tint: the right key stands out in the same legible pair.
                            color: option.modelData.right ? Theme.onSuccessContainer : Theme.surfaceContainerHighest
                            Label {
                                anchors.centerIn: parent
                                text: option.modelData.key
                                font.bold: true
                                color: option.modelData.right ? Theme.successContainer : Theme.onSurface
                            }
                        }
                        CardContent {
                            content: option.modelData.content
                            ink: option.modelData.right ? Theme.onSuccessContainer : Theme.onSurface
                        }
                        Icon {
                            visible: option.modelData.right
                            Layout.alignment: Qt.AlignTop
                            name: "check_circle"
                            size: 20
                            color: Theme.onSuccessContainer
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.topMargin: 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        Label {
            Layout.topMargin: 16
            Layout.leftMargin: 16
            text: "解析"
            font.pixelSize: 16
            font.bold: true
            color: Theme.onSurfaceVariant
        }
        CardContent {
            Layout.topMargin: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            content: root.card.analysis
        }
        Label {
            objectName: "questionRightAnswer"
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.bottomMargin: 16
            text: "正确答案: " + (root.card.rightAnswer || "")
            font.pixelSize: 16
            font.bold: true
            color: Theme.success
        }
    }

    // A text of the question: question HTML, or Markdown when it has no tag.
    component CardContent: Item {
        id: holder
        property var content: ({})
        property color ink: Theme.onSurface
        Layout.fillWidth: true
        implicitHeight: content && content.html ? htmlView.implicitHeight : markdown.implicitHeight
        QuestionHtml {
            id: htmlView
            width: parent.width
            visible: holder.content && holder.content.html === true
            html: visible ? holder.content.text : ""
            textColor: holder.ink
            styles: ({ body: "margin: 0; padding: 0; font-size: 16px; line-height: 1.5",
                       p: "margin: 0", br: "margin: 0; padding: 0" })
        }
        TextEdit {
            id: markdown
            width: parent.width
            visible: !htmlView.visible
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.MarkdownText
            wrapMode: TextEdit.Wrap
            text: visible && holder.content ? (holder.content.text || "") : ""
            font.pixelSize: 16
            color: holder.ink
        }
    }
}
