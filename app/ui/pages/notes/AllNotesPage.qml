import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "全部笔记": every drawing of the current subject, newest first, each card
// titled with its question; a card opens the question's preview, its play
// button practises the question alone.
Item {
    id: page
    objectName: "allNotesPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    AllNotesPageModel { id: vm }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "全部笔记"
        showBack: true
        router: page.router
    }

    AsyncValueView {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        status: vm.status
        errorText: vm.errorText
        errorTitle: "加载失败"
        canRetry: true
        onRetry: vm.retry()
        emptyIcon: "edit"
        emptyTitle: "当前科目下还没有笔记。"

        ScrollColumn {
            objectName: "allNotes"
            anchors.fill: parent
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingMedium

            Repeater {
                model: vm.notes
                delegate: CardButton {
                    id: card
                    required property var modelData
                    required property int index
                    objectName: "note-" + index
                    Layout.fillWidth: true
                    Accessible.name: modelData.title + "，" + modelData.drawing + "，" + modelData.updated
                    onClicked: vm.openNote(index)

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
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.drawing + "　·　" + card.modelData.updated
                                font.pixelSize: Theme.fontSizeSmall
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        IconButton {
                            objectName: "practiseButton"
                            iconName: "play_circle"
                            label: "练这道题"
                            iconColor: Theme.accent
                            onClicked: vm.practiseNote(card.index)
                        }
                    }
                }
            }
        }
    }
}
