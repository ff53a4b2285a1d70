import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One question of the local bank with its answer and analysis, and the
// button that practises it alone.
Item {
    id: page
    objectName: "singleQuestionPreviewPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    SingleQuestionPreviewPageModel {
        id: vm
        questionId: page.arguments.questionId || ""
        title: page.arguments.title || ""
        practiceTitle: page.arguments.practiceTitle || ""
        actionLabel: page.arguments.actionLabel || "练这道题"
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

    AsyncValueView {
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        canRetry: true
        onRetry: vm.retry()

        ScrollColumn {
            anchors.fill: parent
            spacing: Theme.spacingLarge

            QuestionCard {
                Layout.fillWidth: true
                typeText: vm.typeText
                stem: vm.stem
                options: vm.options
                analysis: vm.analysis
                rightAnswer: vm.rightAnswer
            }

            FilledButton {
                objectName: "practiseQuestionButton"
                Layout.fillWidth: true
                text: vm.actionLabel
                iconName: "play_arrow"
                onClicked: vm.practise()
            }
        }
    }
}
