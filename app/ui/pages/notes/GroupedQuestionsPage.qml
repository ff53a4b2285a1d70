import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A page of grouped questions: the app bar's grouping menu ("按试卷",
// "按知识点", "按章节", the current one checked) and one card per group. A
// card practises its group; its eye button reviews the questions first.
// `vm` is the page's model (DraftsPageModel or NotesPageModel).
Item {
    id: page
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property QtObject vm
    property string title
    property string emptyTitle
    property string emptyIcon: "inbox"

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.title
        showBack: true
        router: page.router

        TextButton {
            id: groupingButton
            objectName: "groupingButton"
            text: page.vm ? page.vm.filterLabels[page.vm.filterIndex] : ""
            iconName: "filter_list"
            textColor: bar.iconColor
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "分组方式：" + text
            onClicked: groupingMenu.open()

            Menu {
                id: groupingMenu
                objectName: "groupingMenu"
                y: groupingButton.height
                width: 180
                // Drawn here rather than by the style: its shadow needs a GPU.
                background: Rectangle {
                    implicitWidth: 180
                    radius: Theme.radiusMedium
                    color: Theme.surfaceContainerHigh
                    border.width: 1
                    border.color: Theme.outlineVariant
                }
                Repeater {
                    model: page.vm ? page.vm.filterLabels : []
                    MenuItem {
                        id: groupingItem
                        required property string modelData
                        required property int index
                        readonly property bool current: page.vm && page.vm.filterIndex === index
                        objectName: "grouping-" + index
                        text: modelData
                        Accessible.name: modelData + (current ? "（当前）" : "")
                        onTriggered: page.vm.selectFilter(index)
                        contentItem: RowLayout {
                            spacing: Theme.spacingMedium
                            Label {
                                Layout.fillWidth: true
                                text: groupingItem.text
                                color: Theme.onSurface
                                font.pixelSize: Theme.fontSizeBody
                                font.bold: groupingItem.current
                            }
                            Icon {
                                name: "check"
                                size: 20
                                color: Theme.accent
                                visible: groupingItem.current
                            }
                        }
                    }
                }
            }
        }
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: page.vm ? page.vm.status : "loading"
        errorText: page.vm ? page.vm.errorText : ""
        errorTitle: "加载失败"
        canRetry: true
        onRetry: page.vm.retry()
        emptyIcon: page.emptyIcon
        emptyTitle: page.emptyTitle

        ScrollColumn {
            objectName: "questionGroups"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium

            Repeater {
                model: page.vm ? page.vm.groups : []
                delegate: CardButton {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "group-" + index
                    Layout.fillWidth: true
                    Accessible.name: modelData.name + "，" + modelData.subtitle + "，开始练习"
                    onClicked: page.vm.practiseGroup(index)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.name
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
                            onClicked: page.vm.reviewGroup(card.index)
                        }
                        Icon { name: "chevron_right"; size: 24; color: Theme.onSurfaceVariant }
                    }
                }
            }
        }
    }
}
