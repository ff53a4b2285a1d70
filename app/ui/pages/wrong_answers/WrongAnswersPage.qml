import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "错题本": the remove-on-right switch, the three groupings and one card per
// group; a card practises its group, its eye button lists the questions first.
Item {
    id: page
    objectName: "wrongAnswersPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    WrongAnswersPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "错题本"
        showBack: true
        router: page.router
    }

    ColumnLayout {
        id: controls
        anchors { top: bar.bottom; horizontalCenter: parent.horizontalCenter }
        width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.readingWidth)
        spacing: Theme.spacingSmall

        Item { Layout.preferredHeight: Theme.spacingSmall }

        ProgressBar {
            objectName: "settingLoading"
            visible: vm.settingLoading
            indeterminate: true
            Layout.fillWidth: true
        }

        RowLayout {
            visible: !vm.settingLoading
            Layout.fillWidth: true
            spacing: Theme.spacingMedium
            Icon { name: "auto_delete"; size: 22; color: Theme.onSurfaceVariant }
            Label {
                Layout.fillWidth: true
                text: "答对后自动移除"
                font.pixelSize: Theme.fontSizeBodyLarge
                color: Theme.onSurface
            }
            AppSwitch {
                objectName: "removeOnRightSwitch"
                checked: vm.removeOnRight
                Accessible.name: "答对后自动移除"
                onToggled: vm.setRemoveOnRight(checked)
            }
        }

        Flow {
            objectName: "filterChips"
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Repeater {
                model: vm.filterLabels
                delegate: ChoiceChip {
                    required property string modelData
                    required property int index
                    objectName: "filterChip-" + index
                    text: modelData
                    selected: vm.filterIndex === index
                    onClicked: vm.selectFilter(index)
                }
            }
        }
    }

    AsyncValueView {
        anchors { top: controls.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: "task_alt"
        emptyTitle: "当前没有错题记录"

        ScrollColumn {
            objectName: "wrongAnswerGroups"
            anchors.fill: parent
            topPadding: Theme.spacingMedium
            spacing: Theme.spacingMedium

            Repeater {
                model: vm.groups
                delegate: CardButton {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "group-" + index
                    Layout.fillWidth: true
                    Accessible.name: modelData.title + "，" + modelData.subtitle
                    onClicked: vm.practiseGroup(index)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.title
                                font.pixelSize: Theme.fontSizeBodyLarge
                                font.bold: true
                                color: Theme.onSurface
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                text: card.modelData.subtitle
                                font.pixelSize: Theme.fontSizeSmall
                                color: Theme.onSurfaceVariant
                            }
                        }
                        IconButton {
                            objectName: "detailButton"
                            iconName: "visibility"
                            label: "查看明细"
                            iconColor: Theme.accent
                            onClicked: vm.openGroup(card.index)
                        }
                        Icon { name: "play_circle"; size: 28; color: Theme.accent }
                    }
                }
            }
        }
    }
}
