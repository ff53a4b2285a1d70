import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The study-material centre: the subject's papers, chapters, knowledge points
// and online materials in one list under a header with counts, a search field
// and category chips; the app bar's refresh (and F5, or a pull) loads again.
Item {
    id: page
    objectName: "pdfResourceCenterPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    // The category the page opens on when the route names none (the download page's chapters).
    property string defaultCategory
    readonly property alias model: vm

    PdfResourceCenterPageModel {
        id: vm
        route: page.route
        initialCategory: page.arguments.category !== undefined ? page.arguments.category : page.defaultCategory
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
            title: "资料下载"
            RefreshButton { target: vm; busy: vm.refreshing; iconColor: bar.iconColor }
        }

        AsyncValueView {
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            status: vm.status
            errorText: vm.errorText
            canRetry: true
            onRetry: vm.retry()
            emptyIcon: "school"
            emptyTitle: "请先选择科目"

            ListView {
                id: list
                objectName: "materialList"
                anchors.fill: parent
                clip: true
                spacing: Theme.spacingMedium
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar {}
                model: vm.rows
                readonly property real columnWidth: Math.min(width - 2 * Theme.spacingLarge, 1280)
                // Pulled down past the top and let go: refresh.
                onDragEnded: if (contentY - originY < -72) vm.refresh()

                header: Item {
                    width: list.width
                    height: header.implicitHeight + Theme.spacingMedium * 2
                    PdfResourceHeader {
                        id: header
                        x: (list.width - width) / 2
                        y: Theme.spacingMedium
                        width: list.columnWidth
                        model: vm
                    }
                }

                delegate: Item {
                    width: list.width
                    height: card.implicitHeight
                    PdfResourceCard {
                        id: card
                        objectName: "materialCard-" + modelData.key
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        row: modelData
                        onPreviewClicked: vm.preview(modelData.key)
                        onDownloadClicked: vm.download(modelData.key)
                    }
                }

                footer: Item {
                    width: list.width
                    height: emptyCard.visible ? emptyCard.implicitHeight + Theme.spacingLarge : Theme.spacingLarge
                    AppCard {
                        id: emptyCard
                        objectName: "noMatchCard"
                        visible: list.count === 0
                        x: (list.width - width) / 2
                        width: list.columnWidth
                        ColumnLayout {
                            width: parent.width
                            spacing: Theme.spacingSmall
                            Icon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "search_off"
                                size: 40
                                color: Theme.onSurfaceVariant
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: "暂无匹配资料"
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.weight: Font.Medium
                                color: Theme.onSurface
                            }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                text: "换个分类或关键词试试"
                                font.pixelSize: Theme.fontSizeSmall
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }
}
