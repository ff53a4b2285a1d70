import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One finished attempt: the summary with the practise-again button, then a
// card per answered question (right or wrong, the answer given), each
// opening the question's preview.
Item {
    id: page
    objectName: "examAttemptReviewPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    ExamAttemptReviewPageModel {
        id: vm
        examId: page.arguments.examId || ""
        title: page.arguments.title || ""
        practiceTitle: page.arguments.practiceTitle || ""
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
    }

    ReviewPageBody {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        pageModel: vm
        headerName: "attemptSummary"
        heading: vm.summaryTitle
        descriptionName: "summaryLine"
        description: vm.summaryLine
        practiseButtonName: "practiseAttemptButton"
        practiseText: vm.practiceLabel
        canPractise: vm.canPractise
        onPractise: vm.practise()

        Repeater {
            model: vm.entries
            delegate: CardButton {
                id: card
                required property var modelData
                required property int index
                objectName: "attemptEntry-" + index
                Layout.fillWidth: true
                Accessible.name: "第" + modelData.number + "题，" + modelData.verdictText
                onClicked: vm.openEntry(index)
                readonly property color verdictColor: modelData.verdict === "right" ? Theme.success
                                                      : modelData.verdict === "wrong" ? Theme.failure
                                                      : Theme.onSurfaceVariant
                contentItem: ColumnLayout {
                    spacing: Theme.spacingSmall
                    RowLayout {
                        spacing: Theme.spacingSmall
                        Rectangle {
                            implicitWidth: 28
                            implicitHeight: 28
                            radius: 6
                            color: Theme.primaryContainer
                            Label {
                                anchors.centerIn: parent
                                text: card.modelData.number
                                font.pixelSize: Theme.fontSizeSmall
                                font.bold: true
                                color: Theme.onPrimaryContainer
                            }
                        }
                        StatusChip {
                            label: card.modelData.verdictText
                            chipColor: card.verdictColor
                        }
                        StatusChip {
                            visible: card.modelData.answer !== ""
                            Layout.maximumWidth: Math.max(80, card.width - 220)
                            label: "作答 " + card.modelData.answer
                            chipColor: Theme.accent
                        }
                        Item { Layout.fillWidth: true }
                        Icon { name: "chevron_right"; size: 22; color: Theme.onSurfaceVariant }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: card.modelData.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSizeBodyLarge
                        color: Theme.onSurface
                    }
                }
            }
        }
    }
}
