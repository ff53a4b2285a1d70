import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The box under the thread: one line growing to three, and the send button.
// Enter starts a new line; Ctrl+Enter sends. A posted comment empties it.
RowLayout {
    id: inputBox
    required property CommentSectionModel sectionModel

    // The comment went out: the box empties and lets go of the focus.
    function clear() {
        input.text = ""
        input.field.focus = false
    }

    spacing: Theme.spacingSmall

    AutoGrowTextArea {
        id: input
        Layout.fillWidth: true
        fieldName: "comment-input"
        placeholderText: "写下你的评论..."
        accessibleName: "写下你的评论"
        minLines: 1
        maxLines: 3
        onSendPressed: inputBox.sectionModel.submit(input.text)
    }
    IconButton {
        objectName: "comment-send"
        iconName: "send"
        label: "发送"
        iconColor: Theme.accent
        onClicked: inputBox.sectionModel.submit(input.text)
    }
}
