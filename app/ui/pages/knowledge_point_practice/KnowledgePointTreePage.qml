import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The knowledge points of the current subject as a tree: a group card opens
// onto its members; a knowledge point offers "练习" (its attempt page) and,
// when the subject has a study-journey course, "学习".
Item {
    id: page
    objectName: "knowledgePointTreePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    KnowledgePointPracticePageModel { id: vm; tree: true }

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
            objectName: "knowledgePointTree"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium
            Repeater {
                model: vm.points
                delegate: Loader {
                    required property var modelData
                    Layout.fillWidth: true
                    sourceComponent: modelData.isGroup ? groupCard : leafCard
                    property var node: modelData
                }
            }
        }
    }

    Component {
        id: groupCard
        CatalogueGroupCard {
            objectName: "knowledgePointGroup-" + node.id
            readonly property var node: parent ? parent.node : ({})
            name: node.name
            progressText: node.progressText
            accuracyText: node.accuracyText
            members: node.members
            expanded: vm.expandedIds.indexOf(node.id) >= 0
            onToggled: vm.setExpanded(node.id, !expanded)

            RowLayout {
                Layout.fillWidth: true
                visible: vm.canStudy
                Item { Layout.fillWidth: true }
                OutlinedButton {
                    objectName: "studyGroupButton"
                    text: "学习本组"
                    iconName: "menu_book"
                    onClicked: vm.study(node.id, node.name)
                }
            }

            memberDelegate: Component {
                CatalogueMemberRow {
                    required property var modelData
                    objectName: "knowledgePointMember-" + modelData.id
                    name: modelData.name
                    detailText: modelData.detailText
                    onClicked: vm.practise(modelData.id, modelData.name)
                    FilledButton {
                        visible: vm.canStudy
                        text: "学习"
                        fillColor: Theme.successContainer
                        textColor: Theme.onSuccessContainer
                        onClicked: vm.study(modelData.id, modelData.name)
                    }
                    FilledButton {
                        text: "练习"
                        leftPadding: Theme.spacingLarge
                        rightPadding: Theme.spacingLarge
                        onClicked: vm.practise(modelData.id, modelData.name)
                    }
                }
            }
        }
    }

    Component {
        id: leafCard
        AppCard {
            id: leaf
            objectName: "knowledgePointLeaf-" + node.id
            readonly property var node: parent ? parent.node : ({})
            padding: Theme.spacingMedium
            RowLayout {
                width: leaf.availableWidth
                spacing: Theme.spacingSmall
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        Layout.fillWidth: true
                        text: node.name
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    RowLayout {
                        spacing: Theme.spacingSmall
                        StatBadge { label: "进度"; value: node.progressText
                                    tint: Theme.primaryContainer; ink: Theme.onPrimaryContainer }
                        StatBadge { label: "正确率"; value: node.accuracyText
                                    tint: Theme.successContainer; ink: Theme.onSuccessContainer }
                    }
                }
                OutlinedButton {
                    visible: vm.canStudy
                    text: "学习"
                    onClicked: vm.study(node.id, node.name)
                }
                FilledButton {
                    objectName: "practiseButton"
                    text: "练习"
                    onClicked: vm.practise(node.id, node.name)
                }
            }
        }
    }
}
