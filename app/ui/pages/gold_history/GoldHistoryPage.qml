import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "金币明细": the ledger's cards, newest first, more near the end; the app
// bar's refresh (F5, or a pull past the top) loads again; an empty list says why.
Item {
    id: page
    objectName: "goldHistoryPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    GoldHistoryPageModel {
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
            title: "金币明细"
            showBack: true
            RefreshButton { target: vm; busy: vm.refreshing; iconColor: bar.iconColor }
        }

        Item {
            id: body
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

            Spinner {
                objectName: "firstLoadSpinner"
                anchors.centerIn: parent
                size: 32
                running: vm.status === "loading" && !vm.refreshing && vm.rows.count === 0
            }

            Spinner {
                objectName: "refreshSpinner"
                anchors { top: parent.top; topMargin: Theme.spacingMedium; horizontalCenter: parent.horizontalCenter }
                size: 22
                z: 1
                running: vm.refreshing
            }

            ListView {
                id: list
                objectName: "goldHistoryList"
                anchors.fill: parent
                visible: !(vm.status === "loading" && !vm.refreshing && vm.rows.count === 0)
                clip: true
                spacing: 12
                topMargin: Theme.spacingLarge
                bottomMargin: Theme.spacingLarge
                // Always pullable, also when empty.
                boundsBehavior: Flickable.DragOverBounds
                flickableDirection: Flickable.VerticalFlick
                ScrollBar.vertical: ScrollBar {}
                model: vm.rows
                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, Theme.readingWidth)
                onContentYChanged: vm.scrolled(contentHeight + originY - (contentY + height))
                onDragEnded: vm.released(-(contentY - originY + topMargin))

                delegate: Item {
                    required property var modelData
                    required property int index
                    width: list.width
                    height: card.implicitHeight
                    AppCard {
                        id: card
                        objectName: "goldCard-" + index
                        x: (list.width - width) / 2
                        width: list.columnWidth

                        RowLayout {
                            id: cardRow
                            width: card.availableWidth
                            spacing: Theme.spacingMedium

                            Rectangle {
                                Layout.alignment: Qt.AlignVCenter
                                width: 44
                                height: 44
                                radius: 22
                                color: Theme.primaryContainer
                                Icon {
                                    anchors.centerIn: parent
                                    name: "account_balance_wallet"
                                    size: 22
                                    color: Theme.onPrimaryContainer
                                }
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Label {
                                    objectName: "goldTitle"
                                    Layout.fillWidth: true
                                    text: modelData.title
                                    font.pixelSize: Theme.fontSizeBodyLarge
                                    font.bold: true
                                    color: Theme.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "goldSubtitle"
                                    Layout.fillWidth: true
                                    text: modelData.subtitle
                                    font.pixelSize: Theme.fontSizeSmall
                                    color: Theme.onSurfaceVariant
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "goldBalance"
                                    Layout.fillWidth: true
                                    text: modelData.balance
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onSurfaceVariant
                                }
                            }

                            Label {
                                objectName: "goldAmount"
                                Layout.alignment: Qt.AlignVCenter
                                text: modelData.amount
                                font.pixelSize: Theme.fontSizeTitleLarge
                                font.bold: true
                                color: Theme.legibleOn(modelData.gain ? Theme.goldGain : Theme.goldSpend, Theme.cardColor)
                            }
                        }
                    }
                }

                footer: Item {
                    width: list.width
                    height: vm.loadingMore ? 56 : 0
                    Spinner {
                        objectName: "loadMoreSpinner"
                        anchors.centerIn: parent
                        size: 22
                        running: vm.loadingMore
                    }
                }

                header: Item {
                    objectName: "emptyLedger"
                    width: list.width
                    readonly property bool shown: vm.rows.count === 0
                    visible: shown
                    height: shown ? emptyColumn.implicitHeight + page.height / 5 : 0
                    Column {
                        id: emptyColumn
                        anchors { top: parent.top; topMargin: page.height / 5; horizontalCenter: parent.horizontalCenter }
                        width: list.columnWidth
                        spacing: Theme.spacingSmall
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "receipt"
                            size: 56
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            objectName: "emptyTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: vm.emptyTitle
                            font.pixelSize: Theme.fontSizeSubtitle
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "emptyHint"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: vm.emptyHint
                            font.pixelSize: Theme.fontSizeSmall
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
