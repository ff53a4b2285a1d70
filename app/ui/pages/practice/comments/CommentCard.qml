import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One first-level comment of the thread: author, time and (on the user's own
// comment) delete; the text; like, reply and the reply count; the replies,
// three while collapsed. `modelData` is one of CommentSectionModel's comments.
Rectangle {
    id: entry
    required property var modelData
    required property CommentSectionModel sectionModel
    // The delete button: the section asks first.
    signal deleteRequested(string commentId)

    objectName: "comment-" + modelData.id
    height: entryColumn.height + 2 * Theme.spacingMedium
    radius: Theme.radiusMedium
    color: Theme.cardColor
    border.width: 1
    border.color: Theme.outlineVariant

    // A pressable label with an optional icon, in the Tab order with a focus ring.
    component ActionButton: AbstractButton {
        id: action
        property string iconName
        property color tint: Theme.onSurfaceVariant
        property bool bold: false
        // The icon after the label (an arrow that opens or closes).
        property bool iconAfter: false
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        padding: Theme.spacingTiny
        leftPadding: Theme.spacingSmall
        rightPadding: Theme.spacingSmall
        Accessible.role: Accessible.Button
        Accessible.name: text
        Keys.onReturnPressed: KeyActivation.press(action)
        Keys.onEnterPressed: KeyActivation.press(action)
        background: Rectangle {
            radius: Theme.radiusSmall
            color: Theme.withAlpha(action.tint, action.down ? 0.16 : (action.hovered ? 0.08 : 0))
            FocusRing { target: action }
        }
        contentItem: Row {
            spacing: Theme.spacingTiny
            layoutDirection: action.iconAfter ? Qt.RightToLeft : Qt.LeftToRight
            Icon {
                visible: action.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: action.iconName
                size: 18
                color: action.tint
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                font.pixelSize: Theme.fontSizeSmall
                font.bold: action.bold
                color: action.tint
            }
        }
    }

    Column {
        id: entryColumn
        x: Theme.spacingMedium
        y: Theme.spacingMedium
        width: parent.width - 2 * Theme.spacingMedium
        spacing: Theme.spacingSmall

        // Author, time and (on the user's own comment) delete.
        RowLayout {
            width: parent.width
            spacing: Theme.spacingSmall
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: Theme.surfaceVariant
                Icon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 22
                    color: Theme.onSurfaceVariant
                }
            }
            Column {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    width: parent.width
                    elide: Text.ElideRight
                    text: entry.modelData.userName
                    font.pixelSize: Theme.fontSizeBody
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    text: entry.modelData.timeText
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurfaceVariant
                }
            }
            IconButton {
                objectName: "comment-delete"
                visible: entry.modelData.canDelete
                iconName: "delete_outline"
                label: "删除评论"
                iconSize: 20
                implicitWidth: 36
                implicitHeight: 36
                onClicked: entry.deleteRequested(entry.modelData.id)
            }
        }

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: entry.modelData.content
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSizeBodyLarge
            lineHeight: 1.3
            color: Theme.onSurface
        }

        // Like, reply and the reply count.
        RowLayout {
            width: parent.width
            spacing: Theme.spacingSmall
            ActionButton {
                objectName: "comment-like"
                text: entry.modelData.likeText
                iconName: "thumb_up"
                tint: entry.modelData.liked ? Theme.accent : Theme.onSurfaceVariant
                bold: entry.modelData.liked
                onClicked: entry.sectionModel.like(entry.modelData.id)
            }
            ActionButton {
                objectName: "comment-reply"
                text: "回复"
                iconName: "chat_bubble_outline"
                onClicked: entry.sectionModel.reply(entry.modelData.id)
            }
            Item { Layout.fillWidth: true }
            ActionButton {
                objectName: "comment-reply-count"
                visible: entry.modelData.replyCountText !== ""
                text: entry.modelData.replyCountText
                iconName: entry.modelData.expanded ? "expand_less" : "expand_more"
                iconAfter: true
                onClicked: entry.sectionModel.toggleReplies(entry.modelData.id)
            }
        }

        // The replies: three while collapsed.
        Rectangle {
            objectName: "comment-replies"
            visible: entry.modelData.replies.length > 0
            width: parent.width
            height: repliesColumn.height + 2 * Theme.spacingSmall
            radius: Theme.radiusSmall
            color: Theme.surfaceContainerLow
            Column {
                id: repliesColumn
                x: Theme.spacingMedium
                y: Theme.spacingSmall
                width: parent.width - 2 * Theme.spacingMedium
                spacing: Theme.spacingTiny
                Repeater {
                    model: entry.modelData.replies
                    delegate: Label {
                        required property var modelData
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        text: modelData.html
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onSurface
                    }
                }
                ActionButton {
                    objectName: "comment-more-replies"
                    visible: entry.modelData.moreRepliesText !== ""
                    text: entry.modelData.moreRepliesText
                    tint: Theme.accent
                    leftPadding: 0
                    onClicked: entry.sectionModel.toggleReplies(entry.modelData.id)
                }
            }
        }
    }
}
