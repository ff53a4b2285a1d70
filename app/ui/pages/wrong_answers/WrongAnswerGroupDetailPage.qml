import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One group of the wrong-answer book: a header card with the practise-all
// button, then the group's questions, each opening its preview.
Item {
    id: page
    objectName: "wrongAnswerGroupDetailPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    WrongAnswerGroupDetailPageModel {
        id: vm
        group: page.arguments || ({})
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
    }

    ReviewPageBody {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        pageModel: vm
        errorTitle: "加载错题失败"
        listName: "groupQuestions"
        heading: vm.title
        headingPixelSize: Theme.fontSizeHeading
        headingWeight: Font.Black
        description: vm.description
        descriptionPixelSize: Theme.fontSizeBody
        practiseButtonName: "practiseAllButton"
        practiseText: vm.practiseText
        canPractise: vm.canPractise
        onPractise: vm.practiseAll()

        Repeater {
            model: vm.questions
            delegate: CardButton {
                id: row
                required property var modelData
                required property int index
                objectName: "question-" + index
                Layout.fillWidth: true
                Accessible.name: "第" + modelData.number + "题，" + modelData.typeLabel
                onClicked: vm.openQuestion(index)

                contentItem: RowLayout {
                    spacing: Theme.spacingMedium
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 28
                        implicitHeight: 28
                        radius: Theme.radiusSmall
                        color: Theme.primaryContainer
                        Label {
                            anchors.centerIn: parent
                            text: row.modelData.number
                            font.pixelSize: Theme.fontSizeSmall
                            font.bold: true
                            color: Theme.onPrimaryContainer
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: row.modelData.typeLabel
                            font.pixelSize: Theme.fontSizeCaption
                            font.weight: Font.Medium
                            color: Theme.accent
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.text
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                    StatusChip {
                        objectName: "schedule-" + row.index
                        Layout.alignment: Qt.AlignVCenter
                        visible: row.modelData.schedule !== ""
                        label: row.modelData.schedule
                        chipColor: row.modelData.mastered ? Theme.success : Theme.accent
                    }
                    Icon { name: "chevron_right"; size: 24; color: Theme.onSurfaceVariant }
                }
            }
        }
    }
}
