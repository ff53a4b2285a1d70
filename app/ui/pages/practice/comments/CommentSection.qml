import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The comment thread at the end of the current question's page ("精选笔记"):
// the heading with the order switch, the comments (or a spinner, a failure
// with 重试, the empty text) and the input box; the reply sheet, the delete
// confirmation and the sign-in prompt. CommentSectionModel decides it all.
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
        onMessage: (text, durationMs) => AppMessenger.show(text, durationMs, true)
        onSubmitted: {
            input.text = ""
            input.focus = false
        }
    }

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
                font.pixelSize: 13
                font.bold: action.bold
                color: action.tint
            }
        }
    }

    // --- heading: the title and the order switch ---------------------------------------
    RowLayout {
        width: parent.width
        Label {
            Layout.fillWidth: true
            text: "精选笔记"
            font.pixelSize: 18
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
                            font.pixelSize: 13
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
    BusyIndicator {
        objectName: "comment-loading"
        visible: section.bodyState === "loading"
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Column {
        objectName: "comment-load-failed"
        visible: section.bodyState === "error"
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
            font.pixelSize: 14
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
        visible: section.bodyState === "empty"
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
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
    }

    Column {
        visible: section.bodyState === "ready"
        width: parent.width
        spacing: Theme.spacingSmall

        Repeater {
            model: section.comments
            delegate: Rectangle {
                id: entry
                required property var modelData
                objectName: "comment-" + modelData.id
                width: parent.width
                height: entryColumn.height + 2 * Theme.spacingMedium
                radius: Theme.radiusMedium
                color: Theme.cardColor
                border.width: 1
                border.color: Theme.outlineVariant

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
                                font.pixelSize: 14
                                font.bold: true
                                color: Theme.onSurface
                            }
                            Label {
                                text: entry.modelData.timeText
                                font.pixelSize: 12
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
                            onClicked: deleteConfirm.openFor(entry.modelData.id)
                        }
                    }

                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: entry.modelData.content
                        textFormat: Text.PlainText
                        font.pixelSize: 15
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
                            onClicked: section.like(entry.modelData.id)
                        }
                        ActionButton {
                            objectName: "comment-reply"
                            text: "回复"
                            iconName: "chat_bubble_outline"
                            onClicked: section.reply(entry.modelData.id)
                        }
                        Item { Layout.fillWidth: true }
                        ActionButton {
                            objectName: "comment-reply-count"
                            visible: entry.modelData.replyCountText !== ""
                            text: entry.modelData.replyCountText
                            iconName: entry.modelData.expanded ? "expand_less" : "expand_more"
                            iconAfter: true
                            onClicked: section.toggleReplies(entry.modelData.id)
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
                                    font.pixelSize: 14
                                    color: Theme.onSurface
                                }
                            }
                            ActionButton {
                                objectName: "comment-more-replies"
                                visible: entry.modelData.moreRepliesText !== ""
                                text: entry.modelData.moreRepliesText
                                tint: Theme.accent
                                leftPadding: 0
                                onClicked: section.toggleReplies(entry.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    // --- the input box -------------------------------------------------------------------
    RowLayout {
        width: parent.width
        spacing: Theme.spacingSmall

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.min(Math.max(input.implicitHeight, input.linesHigh(1)), input.linesHigh(3))
            radius: Theme.radiusMedium
            color: Theme.surfaceContainerLow
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.focusRing : Theme.outline

            ScrollView {
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                TextArea {
                    id: input
                    objectName: "comment-input"
                    function linesHigh(lines) {
                        return lines * inputMetrics.lineSpacing + topPadding + bottomPadding + 4
                    }
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: "写下你的评论..."
                    placeholderTextColor: Theme.onSurfaceVariant
                    color: Theme.onSurface
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.onAccent
                    font.pixelSize: 14
                    leftPadding: Theme.spacingMedium
                    rightPadding: Theme.spacingMedium
                    topPadding: Theme.spacingSmall
                    bottomPadding: Theme.spacingSmall
                    background: null
                    Accessible.name: "写下你的评论"
                    FontMetrics { id: inputMetrics; font: input.font }
                    // Enter starts a new line; Ctrl+Enter sends.
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier)) {
                            section.submit(input.text)
                            event.accepted = true
                        }
                    }
                    Keys.onTabPressed: (event) => input.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: (event) => input.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                }
            }
        }
        IconButton {
            objectName: "comment-send"
            iconName: "send"
            label: "发送"
            iconColor: Theme.accent
            onClicked: section.submit(input.text)
        }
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

    Drawer {
        id: replySheet
        property string commentId
        property string userName
        function openFor(id, name) {
            commentId = id
            userName = name
            replyField.text = ""
            open()
        }
        objectName: "comment-reply-sheet"
        parent: Overlay.overlay
        edge: Qt.BottomEdge
        width: parent ? parent.width : 0
        height: sheetColumn.implicitHeight + 2 * Theme.spacingLarge
        modal: true
        interactive: opened
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.accent
        Material.background: Theme.cardColor
        Material.foreground: Theme.onSurface
        Overlay.modal: Rectangle { color: Theme.backdrop }
        background: Rectangle {
            color: Theme.cardColor
            radius: Theme.radiusLarge
            // Only the top corners round.
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: parent.radius
                color: parent.color
            }
        }
        onOpened: replyField.forceActiveFocus()
        onClosed: replyField.text = ""

        ColumnLayout {
            id: sheetColumn
            x: Math.max(Theme.spacingLarge, (parent.width - Theme.readingWidth) / 2)
            y: Theme.spacingLarge
            width: Math.min(parent.width - 2 * Theme.spacingLarge, Theme.readingWidth)
            spacing: Theme.spacingMedium
            Label {
                Layout.fillWidth: true
                textFormat: Text.StyledText
                text: "回复 <b>" + replySheet.userName.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
                font.pixelSize: 16
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: Math.min(Math.max(replyField.implicitHeight, replyField.linesHigh(2)),
                                             replyField.linesHigh(4))
                    radius: Theme.radiusMedium
                    color: Theme.surfaceContainerLow
                    border.width: replyField.activeFocus ? 2 : 1
                    border.color: replyField.activeFocus ? Theme.focusRing : Theme.outline
                    ScrollView {
                        anchors.fill: parent
                        anchors.margins: 2
                        clip: true
                        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                        TextArea {
                            id: replyField
                            objectName: "comment-reply-field"
                            function linesHigh(lines) {
                                return lines * replyMetrics.lineSpacing + topPadding + bottomPadding + 4
                            }
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            placeholderText: "请输入回复内容"
                            placeholderTextColor: Theme.onSurfaceVariant
                            color: Theme.onSurface
                            selectionColor: Theme.accent
                            selectedTextColor: Theme.onAccent
                            font.pixelSize: 14
                            leftPadding: Theme.spacingMedium
                            rightPadding: Theme.spacingMedium
                            topPadding: Theme.spacingSmall
                            bottomPadding: Theme.spacingSmall
                            background: null
                            Accessible.name: "请输入回复内容"
                            FontMetrics { id: replyMetrics; font: replyField.font }
                            Keys.onTabPressed: (event) => replyField.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        }
                    }
                }
                FilledButton {
                    objectName: "comment-reply-send"
                    text: "发送"
                    onClicked: {
                        if (section.sendReply(replySheet.commentId, replyField.text)) replySheet.close()
                    }
                }
            }
        }
    }
}
