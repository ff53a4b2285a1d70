import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "秘籍": the tabs, the three orders and the articles of the chosen tab; a
// pull past the top loads again.
Item {
    id: page
    objectName: "cheatsPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    CheatsPageModel {
        id: vm
        route: page.route
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: "秘籍"
            showBack: true
            RefreshButton { target: vm; busy: vm.refreshing; iconColor: bar.iconColor }
        }

        ColumnLayout {
            id: filters
            anchors { top: bar.bottom; topMargin: Theme.spacingMedium; horizontalCenter: parent.horizontalCenter }
            width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.readingWidth)
            spacing: Theme.spacingSmall

            Flickable {
                objectName: "categoryBar"
                Layout.fillWidth: true
                implicitHeight: categoryRow.implicitHeight
                contentWidth: categoryRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: categoryRow
                    spacing: Theme.spacingSmall
                    Repeater {
                        model: vm.categories
                        ChoiceChip {
                            objectName: "category-" + modelData.id
                            text: modelData.label
                            selected: modelData.id === vm.categoryId
                            onClicked: vm.chooseCategory(modelData.id)
                        }
                    }
                }
            }

            RowLayout {
                objectName: "sortBar"
                spacing: Theme.spacingTiny
                Repeater {
                    model: vm.sortChoices
                    TextButton {
                        objectName: "sort-" + modelData.key
                        text: modelData.label
                        font.bold: modelData.key === vm.sortBy
                        textColor: modelData.key === vm.sortBy ? Theme.accent : Theme.onSurfaceVariant
                        onClicked: vm.chooseSort(modelData.key)
                    }
                }
                Item { Layout.fillWidth: true }
                Spinner {
                    objectName: "refreshSpinner"
                    size: 18
                    running: vm.refreshing
                    visible: running
                }
            }
        }

        AsyncValueView {
            anchors { top: filters.bottom; topMargin: Theme.spacingSmall; left: parent.left; right: parent.right
                      bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText
            canRetry: true
            onRetry: vm.retry()
            emptyIcon: "description"
            emptyTitle: "暂无秘籍内容"

            ListView {
                id: list
                objectName: "cheatList"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacingMedium
                topMargin: Theme.spacingSmall
                bottomMargin: Theme.spacingLarge
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}
                model: vm.rows
                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)
                onDragEnded: vm.released(-(contentY - originY + topMargin))

                delegate: Item {
                    width: list.width
                    height: card.implicitHeight
                    CheatCard {
                        id: card
                        objectName: "cheatCard-" + modelData.id
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        cheat: modelData
                        onClicked: vm.openCheat(modelData.id)
                    }
                }
            }
        }
    }
}
