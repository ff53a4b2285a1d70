import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "资源市场": the filter bar (category, search, the chosen category's line)
// over the market's rows, more of them as the footer comes into view.
Item {
    id: tab
    objectName: "marketTab"
    property ResourceMarketPageModel market
    signal preview(string address)

    function applySearch() { market.applyFilter(market.categoryId, market.categoryName, search.text) }

    ColumnLayout {
        id: filterBar
        anchors { top: parent.top; left: parent.left; right: parent.right }
        anchors.margins: Theme.spacingMedium
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.readingWidth
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingSmall

            OutlinedButton {
                id: categoryButton
                objectName: "categoryButton"
                Layout.maximumWidth: 160
                text: tab.market.categoryButtonText
                iconName: "arrow_drop_down"
                enabled: !tab.market.categoriesLoading
                textColor: tab.market.categoryId !== "" ? Theme.accent : Theme.onSurface
                font.weight: tab.market.categoryId !== "" ? Font.DemiBold : Font.Normal
                onClicked: categorySheet.open()
            }
            FormTextField {
                id: search
                objectName: "searchField"
                Layout.fillWidth: true
                iconName: "search"
                placeholderText: "搜索资源..."
                text: tab.market.searchText
                onAccepted: tab.applySearch()
                IconButton {
                    objectName: "clearSearch"
                    visible: search.text !== ""
                    iconName: "clear"
                    label: "清除"
                    onClicked: { search.text = ""; tab.applySearch() }
                }
            }
        }

        RowLayout {
            objectName: "chosenCategoryLine"
            Layout.fillWidth: true
            Layout.maximumWidth: Theme.readingWidth
            Layout.alignment: Qt.AlignHCenter
            visible: tab.market.categoryId !== ""
            spacing: Theme.spacingSmall
            Label {
                text: "当前分类:"
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
            Rectangle {
                implicitWidth: chosenRow.implicitWidth + 2 * Theme.spacingSmall
                implicitHeight: 28
                Layout.maximumWidth: 240
                radius: Theme.radiusMedium
                color: Theme.primaryContainer
                RowLayout {
                    id: chosenRow
                    anchors.fill: parent
                    anchors.leftMargin: Theme.spacingSmall
                    anchors.rightMargin: Theme.spacingTiny
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: tab.market.categoryName
                        font.pixelSize: Theme.fontSizeSmall
                        color: Theme.onPrimaryContainer
                        elide: Text.ElideRight
                    }
                    IconButton {
                        objectName: "clearCategory"
                        iconName: "close"
                        label: "清除分类"
                        iconSize: 16
                        iconColor: Theme.onPrimaryContainer
                        implicitWidth: 28
                        implicitHeight: 28
                        onClicked: tab.market.applyFilter("", "", search.text)
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
    }

    Item {
        id: body
        anchors { top: filterBar.bottom; topMargin: Theme.spacingSmall; left: parent.left; right: parent.right; bottom: parent.bottom }

        Spinner {
            objectName: "marketSpinner"
            anchors.centerIn: parent
            size: 32
            running: tab.market.status === "loading"
        }

        FriendlyErrorView {
            objectName: "marketError"
            anchors.fill: parent
            visible: tab.market.status === "error"
            errorText: tab.market.errorText
            title: "资源加载失败"
            onRetry: tab.market.retry()
        }

        ColumnLayout {
            objectName: "marketEmpty"
            anchors.centerIn: parent
            visible: tab.market.status === "empty"
            spacing: Theme.spacingSmall
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "inbox"
                size: 56
                color: Theme.onSurfaceVariant
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "没有找到资源"
                font.pixelSize: Theme.fontSizeBodyLarge
                color: Theme.onSurfaceVariant
            }
            OutlinedButton {
                objectName: "refreshMarket"
                Layout.alignment: Qt.AlignHCenter
                text: "刷新"
                iconName: "refresh"
                onClicked: tab.market.refreshList()
            }
        }

        ListView {
            id: list
            objectName: "marketList"
            anchors.fill: parent
            visible: tab.market.rows.count > 0
            clip: true
            spacing: Theme.spacingSmall
            bottomMargin: Theme.spacingLarge
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}
            model: tab.market.rows
            readonly property real columnWidth: Math.min(width - 2 * Theme.spacingMedium, Theme.readingWidth)
            // The footer in view while nothing loads: the next page, after this frame.
            function askMoreWhenFooterShows() {
                if (!tab.market.hasMore || tab.market.loadingMore || tab.market.moreFailed || !footerItem) return
                if (footerItem.y < contentY + height) Qt.callLater(tab.market.footerShown)
            }
            onContentYChanged: askMoreWhenFooterShows()
            onContentHeightChanged: askMoreWhenFooterShows()
            onHeightChanged: askMoreWhenFooterShows()
            Connections {
                target: tab.market
                function onChanged() { list.askMoreWhenFooterShows() }
            }
            // Pulled past its top: the list from page 0.
            onDragEnded: if (contentY - originY < -64) tab.market.refreshList()

            delegate: Item {
                required property var modelData
                width: list.width
                height: row.implicitHeight
                MarketRow {
                    id: row
                    x: (list.width - width) / 2
                    width: list.columnWidth
                    resource: parent.modelData
                    buying: tab.market.buyingId === parent.modelData.id
                    reporting: tab.market.reportingId === parent.modelData.id
                    onBuy: tab.market.buy(parent.modelData.id)
                    onOpen: tab.market.open(parent.modelData.id)
                    onReport: tab.market.reportInvalid(parent.modelData.id)
                    onPreview: tab.preview(parent.modelData.captureUrl)
                    onThumbnailFailed: (address) => tab.market.thumbnailFailed(address)
                }
            }

            footer: Item {
                objectName: "marketFooter"
                width: list.width
                height: tab.market.hasMore ? 56 : 0
                visible: tab.market.hasMore
                Spinner {
                    anchors.centerIn: parent
                    size: 22
                    running: tab.market.hasMore && tab.market.loadingMore
                }
                Label {
                    anchors.centerIn: parent
                    visible: tab.market.hasMore && !tab.market.loadingMore && !tab.market.moreFailed
                    text: "加载中..."
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                }
                TextButton {
                    objectName: "retryMore"
                    anchors.centerIn: parent
                    visible: tab.market.hasMore && !tab.market.loadingMore && tab.market.moreFailed
                    text: "重试"
                    onClicked: tab.market.retryMore()
                }
            }
        }
    }

    ResourceCategorySheet {
        id: categorySheet
        allRow: true
        showClose: true
        categories: tab.market.categories
        selectedId: tab.market.categoryId
        onChosen: (id, name) => tab.market.applyFilter(id, name, search.text)
    }
}
