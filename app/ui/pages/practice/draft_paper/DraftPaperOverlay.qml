import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The draft paper over the practice pager: a row with the colour chip, undo,
// redo, clear, 保存 and 关闭, a notice when the stored drawing could not be
// read, and the drawing board below. Fill the practice body with it. With the
// focus (it takes it when shown) Tab walks its buttons and the board, Ctrl+Z
// and Ctrl+Y undo and redo, and Esc reaches the screen, which closes it.
FocusScope {
    id: root
    required property DraftPaper draftPaper
    readonly property DrawingBoardController board: draftPaper.board
    // 保存, 关闭 (the drawing is stored either way).
    signal closeRequested()

    function takeFocus() { panel.board.forceActiveFocus() }

    // The sheet takes every press, so nothing under it reacts.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    // The board's keys (undo, redo, pan, zoom) from whichever part of the sheet has the focus.
    Keys.onPressed: (event) => { event.accepted = root.board.handleKey(event.key, event.modifiers) }

    Rectangle {
        id: topRow
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 52
        color: Theme.surfaceContainer
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.outlineVariant }

        RowLayout {
            anchors { fill: parent; leftMargin: Theme.spacingSmall; rightMargin: Theme.spacingMedium }
            spacing: Theme.spacingTiny

            AbstractButton {
                id: colorChip
                objectName: "colorChip"
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                implicitWidth: 60
                implicitHeight: 44
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "颜色"
                ToolTip.visible: hovered && !colorMenu.visible
                ToolTip.text: "颜色"
                ToolTip.delay: 500
                Keys.onReturnPressed: KeyActivation.press(colorChip)
                Keys.onEnterPressed: KeyActivation.press(colorChip)
                background: Rectangle {
                    radius: Theme.radiusMedium
                    color: Theme.withAlpha(Theme.onSurface, colorChip.down ? 0.14 : (colorChip.hovered ? 0.08 : 0))
                    FocusRing { target: colorChip }
                }
                contentItem: Row {
                    spacing: 2
                    leftPadding: Theme.spacingSmall
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24; height: 24; radius: 12
                        color: root.board.color
                        border.width: 2
                        border.color: Theme.outlineVariant
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "arrow_drop_down"
                        size: 22
                        color: Theme.onSurfaceVariant
                    }
                }
                onClicked: colorMenu.open()

                Menu {
                    id: colorMenu
                    objectName: "colorMenu"
                    y: colorChip.height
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
                        model: root.board.palette
                        MenuItem {
                            id: colorItem
                            required property var modelData
                            required property int index
                            readonly property bool current: Qt.colorEqual(root.board.color, modelData.color)
                            objectName: "color-" + index
                            text: modelData.name
                            Accessible.name: modelData.name + (current ? "（当前）" : "")
                            onTriggered: root.board.color = modelData.color
                            contentItem: RowLayout {
                                spacing: Theme.spacingMedium
                                Rectangle {
                                    Layout.preferredWidth: 22
                                    Layout.preferredHeight: 22
                                    radius: 11
                                    color: colorItem.modelData.color
                                    border.width: 1
                                    border.color: Theme.outlineVariant
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: colorItem.text
                                    color: Theme.onSurface
                                    font.pixelSize: Theme.fontSizeBody
                                }
                                Icon {
                                    name: "check"
                                    size: 20
                                    color: Theme.onSurface
                                    visible: colorItem.current
                                }
                            }
                        }
                    }
                }
            }

            ToolSeparator { Layout.preferredHeight: 32 }

            IconButton {
                objectName: "draftUndoButton"
                iconName: "undo"
                label: "撤销"
                enabled: root.board.canUndo
                onClicked: root.board.undo()
            }
            IconButton {
                objectName: "draftRedoButton"
                iconName: "redo"
                label: "重做"
                enabled: root.board.canRedo
                onClicked: root.board.redo()
            }
            IconButton {
                objectName: "draftClearButton"
                iconName: "delete_outline"
                label: "清空"
                enabled: !root.board.isEmpty
                onClicked: root.board.clear()
            }

            Label {
                Layout.fillWidth: true
                Layout.leftMargin: Theme.spacingSmall
                text: "草稿纸"
                color: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontSizeBodyLarge
                elide: Text.ElideRight
            }

            FilledButton {
                objectName: "draftSaveButton"
                text: "保存"
                onClicked: root.closeRequested()
            }
            TextButton {
                objectName: "draftCloseButton"
                text: "关闭"
                textColor: Theme.onSurface
                onClicked: root.closeRequested()
            }
        }
    }

    Rectangle {
        id: notice
        objectName: "draftProblemNotice"
        anchors { left: parent.left; right: parent.right; top: topRow.bottom }
        visible: root.draftPaper.problemText !== ""
        height: visible ? noticeText.implicitHeight + 2 * Theme.spacingSmall : 0
        color: Theme.failureContainer
        RowLayout {
            anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingLarge }
            spacing: Theme.spacingSmall
            Icon { name: "error_outline"; size: 20; color: Theme.onFailureContainer }
            Label {
                id: noticeText
                Layout.fillWidth: true
                text: root.draftPaper.problemText
                color: Theme.onFailureContainer
                font.pixelSize: Theme.fontSizeSmall
                wrapMode: Text.WordWrap
            }
        }
    }

    DrawingBoardPanel {
        id: panel
        anchors { left: parent.left; right: parent.right; top: notice.bottom; bottom: parent.bottom }
        controller: root.board
    }
}
