import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Local search: the search box in the app bar; before the first search the
// history (or a hint), from then on the results, each with its type badge,
// its title with the keyword marked and a button that practises them all.
Item {
    id: page
    objectName: "searchPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    SearchPageModel { id: vm }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        showBack: true
        router: page.router

        FormTextField {
            id: box
            objectName: "searchBox"
            // The room between the back button and the bar's buttons.
            Layout.preferredWidth: Math.max(160, bar.width - 300)
            Layout.rightMargin: Theme.spacingTiny
            iconName: "search"
            placeholderText: "搜索题目关键字..."
            text: vm.text
            Component.onCompleted: input.forceActiveFocus()
            onEdited: (text) => vm.text = text
            onAccepted: vm.search()
        }
        IconButton {
            objectName: "searchAction"
            iconName: "search"
            label: "搜索"
            iconColor: bar.iconColor
            onClicked: vm.search()
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)

        // Before the first search: the history, or what the page is for.
        Flickable {
            id: historyView
            objectName: "historyView"
            visible: !vm.hasSearched && vm.history.length > 0
            anchors.fill: parent
            contentHeight: historyColumn.implicitHeight + 2 * Theme.spacingLarge
            clip: true
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: historyColumn
                x: (body.width - width) / 2
                y: Theme.spacingLarge
                width: body.columnWidth
                spacing: Theme.spacingMedium

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Icon { name: "history"; size: 20; color: Theme.onSurfaceVariant }
                    Label {
                        Layout.fillWidth: true
                        text: "搜索历史"
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Medium
                        color: Theme.onSurface
                    }
                    TextButton {
                        objectName: "clearHistory"
                        iconName: "delete_outline"
                        text: "清除"
                        textColor: Theme.onSurfaceVariant
                        onClicked: vm.clearHistory()
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Repeater {
                        model: vm.history
                        delegate: ChoiceChip {
                            required property string modelData
                            required property int index
                            objectName: "historyTerm-" + index
                            iconName: "search"
                            text: modelData
                            onClicked: vm.searchHistoryTerm(modelData)
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "searchHint"
            visible: !vm.hasSearched && vm.history.length === 0
            anchors.centerIn: parent
            width: body.columnWidth
            spacing: Theme.spacingSmall
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "search"
                size: 72
                color: Theme.outline
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "搜索题目"
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "输入关键字搜索相关题目"
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
            }
        }

        // From the first search on: what it found.
        ColumnLayout {
            objectName: "noResults"
            visible: vm.hasSearched && vm.resultCount === 0
            anchors.centerIn: parent
            width: body.columnWidth
            spacing: Theme.spacingSmall
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "search_off"
                size: 72
                color: Theme.outline
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: vm.noResultsText
                font.pixelSize: Theme.fontSizeBodyLarge
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }

        ListView {
            id: resultList
            objectName: "resultList"
            visible: vm.hasSearched && vm.resultCount > 0
            anchors.fill: parent
            topMargin: Theme.spacingLarge
            bottomMargin: Theme.spacingLarge
            spacing: Theme.spacingSmall
            clip: true
            keyNavigationEnabled: false
            model: vm.results
            ScrollBar.vertical: ScrollBar {}

            header: Item {
                width: resultList.width
                height: summaryRow.implicitHeight + Theme.spacingMedium
                RowLayout {
                    id: summaryRow
                    x: (resultList.width - width) / 2
                    width: body.columnWidth
                    spacing: Theme.spacingSmall
                    Icon { name: "check_circle"; size: 20; color: Theme.success }
                    Label {
                        objectName: "resultSummary"
                        Layout.fillWidth: true
                        text: vm.summary
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
            }

            delegate: Item {
                id: slot
                required property int index
                required property string title
                required property string typeLabel
                required property int badgeTone
                width: resultList.width
                height: card.implicitHeight

                CardButton {
                    id: card
                    objectName: "result-" + slot.index
                    x: (slot.width - width) / 2
                    width: body.columnWidth
                    padding: Theme.spacingMedium
                    Accessible.name: slot.typeLabel + "，" + slot.title
                    onClicked: vm.openResult(slot.index)
                    onActiveFocusChanged: if (activeFocus) resultList.positionViewAtIndex(slot.index, ListView.Contain)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        readonly property color badgeTone: Theme.markTone(slot.badgeTone)

                        Rectangle {
                            Layout.alignment: Qt.AlignVCenter
                            implicitWidth: badgeLabel.implicitWidth + 2 * Theme.spacingSmall
                            implicitHeight: 24
                            radius: Theme.radiusSmall
                            color: Theme.withAlpha(parent.badgeTone, Theme.markTint)
                            border.width: 1
                            border.color: parent.badgeTone
                            Label {
                                id: badgeLabel
                                anchors.centerIn: parent
                                text: slot.typeLabel
                                font.pixelSize: Theme.fontSizeCaption
                                font.weight: Font.Medium
                                color: parent.parent.badgeTone
                            }
                        }
                        Label {
                            objectName: "resultTitle"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            textFormat: Text.StyledText
                            text: vm.highlightedTitle(slot.index, vm.text,
                                                      Theme.searchHighlight)
                            font.pixelSize: Theme.fontSizeBodyLarge
                            lineHeight: 1.2
                            color: Theme.onSurface
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        IconButton {
                            objectName: "practiseFrom-" + slot.index
                            Layout.alignment: Qt.AlignVCenter
                            iconName: "play_circle_outline"
                            label: "刷搜索结果"
                            iconColor: Theme.accent
                            iconSize: 26
                            onClicked: vm.practiseFrom(slot.index)
                        }
                    }
                }
            }
        }

        Spinner {
            anchors.centerIn: parent
            running: vm.searching && !vm.hasSearched
        }
    }
}
