import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The sheet that answers one comment: "回复 <name>", a box of two lines
// growing to four, and 发送, which closes it once the reply goes out.
Sheet {
    id: replySheet
    required property CommentSectionModel sectionModel
    property string commentId
    property string userName

    function openFor(id, name) {
        commentId = id
        userName = name
        replyField.text = ""
        open()
    }

    objectName: "comment-reply-sheet"
    onOpened: replyField.takeFocus()
    onClosed: replyField.text = ""

    contentItem: Item {
        implicitHeight: sheetColumn.implicitHeight
        // The sheet spans the window; what it holds keeps to the reading column.
        ColumnLayout {
            id: sheetColumn
            x: Math.max(0, (parent.width - Theme.readingWidth) / 2)
            width: Math.min(parent.width, Theme.readingWidth)
            spacing: Theme.spacingMedium
            Label {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: "回复 <b>" + replySheet.userName.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                AutoGrowTextArea {
                    id: replyField
                    Layout.fillWidth: true
                    fieldName: "comment-reply-field"
                    placeholderText: "请输入回复内容"
                    minLines: 2
                    maxLines: 4
                }
                FilledButton {
                    objectName: "comment-reply-send"
                    text: "发送"
                    onClicked: {
                        if (replySheet.sectionModel.sendReply(replySheet.commentId, replyField.text)) replySheet.close()
                    }
                }
            }
        }
    }
}
