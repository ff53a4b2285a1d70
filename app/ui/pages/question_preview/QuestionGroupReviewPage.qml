import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A group of questions: the group's card with the practise button, then one
// row per question the local bank holds, each opening its preview.
Item {
    id: page
    objectName: "questionGroupReviewPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    QuestionGroupReviewPageModel {
        id: vm
        title: page.arguments.title || ""
        questionIds: page.arguments.questionIds || []
        description: page.arguments.description || ""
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
        heading: vm.title
        description: vm.description
        practiseButtonName: "practiseGroupButton"
        practiseText: vm.practiceLabel
        canPractise: vm.canPractise
        onPractise: vm.practise()

        Repeater {
            model: vm.rows
            delegate: CardButton {
                id: row
                required property var modelData
                required property int index
                objectName: "groupRow-" + index
                Layout.fillWidth: true
                Accessible.name: "第" + modelData.number + "题"
                onClicked: vm.openRow(index)
                contentItem: RowLayout {
                    spacing: Theme.spacingMedium
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        implicitWidth: 28
                        implicitHeight: 28
                        radius: 6
                        color: Theme.primaryContainer
                        Label {
                            anchors.centerIn: parent
                            text: row.modelData.number
                            font.pixelSize: Theme.fontSizeSmall
                            font.bold: true
                            color: Theme.onPrimaryContainer
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSizeBodyLarge
                        color: Theme.onSurface
                    }
                    Icon { name: "chevron_right"; size: 22; color: Theme.onSurfaceVariant }
                }
            }
        }
    }
}
