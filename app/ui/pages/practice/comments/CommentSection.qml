import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The comment thread at the end of the current question's page ("精选笔记"):
// the heading with the order switch, the comments (CommentCard; or a spinner,
// a failure with 重试, the empty text) and the input box; the reply sheet,
// the delete confirmation and the sign-in prompt. CommentSectionModel decides
// it all; its messages reach the window's snack bar by themselves.
Column {
    id: root
    property PracticePageModel screen
    property int row: -1
    readonly property CommentSectionModel model: section

    objectName: "comment-section"
    visible: section.shown
    spacing: Theme.spacingMedium

    CommentSectionModel {
        id: section
        screen: root.screen
        row: root.row
        onLoginRequired: loginPrompt.open()
        onReplyRequested: (commentId, userName) => replySheet.openFor(commentId, userName)
        onSubmitted: inputBox.clear()
    }

    // --- heading: the title and the order switch ---------------------------------------
    RowLayout {
        width: parent.width
        Label {
            Layout.fillWidth: true
            text: "精选笔记"
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            color: Theme.onSurface
        }
        Rectangle {
            objectName: "comment-sort-switch"
            implicitWidth: sortRow.implicitWidth + 4
            implicitHeight: sortRow.implicitHeight + 4
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: Theme.outlineVariant
            Row {
                id: sortRow
                anchors.centerIn: parent
                spacing: 2
                Repeater {
                    model: [{ label: "最新", value: "latest" }, { label: "最热", value: "hottest" }]
                    delegate: AbstractButton {
                        id: sortButton
                        required property var modelData
                        readonly property bool selected: section.sort === modelData.value
                        objectName: "comment-sort-" + modelData.value
                        text: modelData.label
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        leftPadding: Theme.spacingMedium
                        rightPadding: Theme.spacingMedium
                        topPadding: Theme.spacingTiny
                        bottomPadding: Theme.spacingTiny
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Keys.onReturnPressed: KeyActivation.press(sortButton)
                        Keys.onEnterPressed: KeyActivation.press(sortButton)
                        onClicked: section.setSort(modelData.value)
                        background: Rectangle {
                            radius: height / 2
                            color: sortButton.selected ? Theme.accent
                                                       : Theme.withAlpha(Theme.onSurface, sortButton.hovered ? 0.08 : 0)
                            FocusRing { target: sortButton }
                        }
                        contentItem: Label {
                            text: sortButton.text
                            font.pixelSize: Theme.fontSizeSmall
                            font.bold: sortButton.selected
                            color: sortButton.selected ? Theme.onAccent : Theme.onSurfaceVariant
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }
        }
    }

    // --- body --------------------------------------------------------------------------
    Spinner {
        objectName: "comment-loading"
        running: section.status === "loading"
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Column {
        objectName: "comment-load-failed"
        visible: section.status === "error"
        width: parent.width
        spacing: Theme.spacingSmall
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 36
            color: Theme.failure
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: section.errorText
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
        TextButton {
            objectName: "comment-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重试"
            iconName: "refresh"
            onClicked: section.retry()
        }
    }

    Column {
        objectName: "comment-empty"
        visible: section.status === "empty"
        width: parent.width
        topPadding: Theme.spacingSmall
        bottomPadding: Theme.spacingSmall
        spacing: Theme.spacingSmall
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "chat"
            size: 36
            color: Theme.onSurfaceVariant
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "暂无笔记，快来抢沙发吧~"
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
    }

    Column {
        visible: section.status === "ready"
        width: parent.width
        spacing: Theme.spacingSmall

        Repeater {
            model: section.comments
            delegate: CommentCard {
                width: parent.width
                sectionModel: section
                onDeleteRequested: (commentId) => deleteConfirm.openFor(commentId)
            }
        }
    }

    CommentInputBox {
        id: inputBox
        width: parent.width
        sectionModel: section
    }

    // --- dialogs and the reply sheet -------------------------------------------------------
    AppDialog {
        id: deleteConfirm
        property string commentId
        function openFor(id) {
            commentId = id
            open()
        }
        objectName: "comment-delete-dialog"
        title: "删除评论"
        text: "确定要删除这条评论吗？"
        buttons: [
            TextButton {
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "comment-delete-confirm"
                text: "删除"
                textColor: Theme.failure
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: section.confirmDelete(commentId)
    }

    AppDialog {
        id: loginPrompt
        objectName: "comment-login-prompt"
        title: "提示"
        text: "请先登录后再进行操作"
        buttons: [
            TextButton {
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "comment-go-login"
                text: "去登录"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: section.openLogin()
    }

    CommentReplySheet {
        id: replySheet
        sectionModel: section
    }
}
