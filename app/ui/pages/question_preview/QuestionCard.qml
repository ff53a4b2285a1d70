import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One question read only: its type badge, text, options (the right ones
// tinted with a check mark), then the analysis and the right answer.
ColumnLayout {
    id: card
    property string typeText
    property string stem
    property var options: []
    property string analysis
    property string rightAnswer
    readonly property var textStyles: ({ body: "font-size: 16px; line-height: 150%" })

    spacing: Theme.spacingMedium

    AppCard {
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingMedium
            StatusChip {
                label: card.typeText
                chipColor: Theme.accent
            }
            QuestionHtml {
                objectName: "previewStem"
                Layout.fillWidth: true
                html: card.stem
                styles: card.textStyles
            }
            Repeater {
                model: card.options
                delegate: Rectangle {
                    id: option
                    required property var modelData
                    objectName: "previewOption-" + modelData.key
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
                                font.pixelSize: 14
                                color: option.modelData.right ? Theme.successContainer : Theme.onSurface
                            }
                        }
                        QuestionHtml {
                            Layout.fillWidth: true
                            html: option.modelData.content
                            styles: card.textStyles
                            textColor: option.modelData.right ? Theme.onSuccessContainer : Theme.onSurface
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
                font.pixelSize: 17
                font.bold: true
                color: Theme.onSurface
            }
            QuestionHtml {
                objectName: "previewAnalysis"
                Layout.fillWidth: true
                visible: card.analysis !== ""
                html: card.analysis
                styles: card.textStyles
            }
            Label {
                visible: card.analysis === ""
                text: "暂无解析"
                font.pixelSize: 15
                color: Theme.onSurfaceVariant
            }
            Label {
                objectName: "previewRightAnswer"
                Layout.fillWidth: true
                text: "正确答案: " + card.rightAnswer
                wrapMode: Text.Wrap
                font.pixelSize: 15
                font.bold: true
                color: Theme.success
            }
        }
    }
}
