import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "收藏夹": the filter panel over the current subject's favourite questions;
// a card opens its preview, its play button practises it, its heart removes it.
Item {
    id: page
    objectName: "favoritesPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    FavoritesPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "收藏夹"
        showBack: true
        router: page.router
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            label: "刷新"
            iconColor: bar.iconColor
            onClicked: vm.refresh()
        }
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: "favorite_border"
        emptyTitle: "还没有收藏的题目"
        emptyHint: "做题时点击收藏按钮即可添加"

        ScrollColumn {
            objectName: "favoriteList"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium

            FavoritesFilterPanel {
                Layout.fillWidth: true
                model: vm
            }

            Label {
                objectName: "noMatches"
                visible: vm.questions.length === 0
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingXLarge
                horizontalAlignment: Text.AlignHCenter
                text: "没有符合筛选条件的收藏题"
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
            }

            Repeater {
                model: vm.questions
                delegate: CardButton {
                    id: card
                    required property var modelData
                    objectName: "favorite-" + modelData.id
                    Layout.fillWidth: true
                    Accessible.name: modelData.subtitle
                    onClicked: vm.openPreview(modelData.id)

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            QuestionHtml {
                                Layout.fillWidth: true
                                html: card.modelData.html
                                styles: ({ body: "font-size: " + Theme.fontSizeBody + "px; line-height: 1.4; margin: 0", p: "margin: 0" })
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.subtitle
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onSurfaceVariant
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: card.modelData.chapterLine !== ""
                                text: card.modelData.chapterLine
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onSurfaceVariant
                                wrapMode: Text.Wrap
                            }
                        }
                        IconButton {
                            objectName: "practiseButton"
                            Layout.alignment: Qt.AlignVCenter
                            iconName: "play_circle"
                            label: "练这道题"
                            iconColor: Theme.accent
                            onClicked: vm.practise(card.modelData.id)
                        }
                        Item {
                            Layout.alignment: Qt.AlignVCenter
                            implicitWidth: 44
                            implicitHeight: 44
                            Spinner {
                                anchors.centerIn: parent
                                size: 28
                                running: vm.serviceStatus === "loading" || card.modelData.removing
                            }
                            Icon {
                                anchors.centerIn: parent
                                visible: vm.serviceStatus === "error"
                                name: "error_outline"
                                size: 22
                                color: Theme.onSurfaceVariant
                            }
                            IconButton {
                                objectName: "removeButton"
                                anchors.fill: parent
                                visible: vm.serviceStatus === "ready" && !card.modelData.removing
                                iconName: "favorite"
                                label: "取消收藏"
                                iconColor: Theme.failure
                                onClicked: vm.removeFavorite(card.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
