import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The knowledge points of the current subject as one list: a card each with
// the user's progress and accuracy; a press opens its attempt page.
Item {
    id: page
    objectName: "knowledgePointListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    KnowledgePointPracticePageModel { id: vm; tree: false }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "考点练题"
        showBack: true
        router: page.router
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载考点数据失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: "inbox"
        emptyTitle: vm.emptyText

        ScrollColumn {
            objectName: "knowledgePointList"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium
            Repeater {
                model: vm.points
                delegate: CardButton {
                    objectName: "knowledgePoint-" + modelData.id
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.name
                    onClicked: vm.practise(modelData.id, modelData.name)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: Theme.radiusSmall
                            color: Theme.primaryContainer
                            Icon { anchors.centerIn: parent; name: "lightbulb"; size: 22; color: Theme.onPrimaryContainer }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                Layout.fillWidth: true
                                text: modelData.name
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.bold: true
                                color: Theme.onSurface
                                wrapMode: Text.WordWrap
                            }
                            RowLayout {
                                spacing: Theme.spacingSmall
                                StatBadge { label: "进度"; value: modelData.progressText
                                            tint: Theme.primaryContainer; ink: Theme.onPrimaryContainer }
                                StatBadge { label: "正确率"; value: modelData.accuracyText
                                            tint: Theme.successContainer; ink: Theme.onSuccessContainer }
                            }
                        }
                        Icon { name: "chevron_right"; size: 24; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }
}
