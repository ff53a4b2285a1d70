import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One message: who and when, what they did, the user's words in a quote
// box, the reply, and the question or check-in it concerns. Unread ones are
// tinted green.
ItemDelegate {
    id: row
    property var message: ({})
    property bool last: false
    // A message about nothing that can be opened is plain text: no hover, no press.
    readonly property bool opens: message.canOpen === true
    padding: Theme.spacingLarge
    hoverEnabled: opens
    down: opens && pressed
    focusPolicy: opens ? Qt.StrongFocus : Qt.NoFocus
    Accessible.name: (message.userName || "") + " " + (message.action || "")

    Keys.onReturnPressed: KeyActivation.press(row)
    Keys.onEnterPressed: KeyActivation.press(row)

    readonly property color ground: message.unread ? Theme.successContainer : Theme.cardColor
    readonly property color ink: message.unread ? Theme.onSuccessContainer : Theme.onSurface

    background: Rectangle {
        color: row.ground
        Rectangle {
            anchors.fill: parent
            color: Theme.withAlpha(Theme.onSurface, row.down ? 0.10 : (row.hovered ? 0.04 : 0))
        }
        Rectangle {
            visible: !row.last
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.outlineVariant
        }
        FocusRing { target: row }
    }

    contentItem: RowLayout {
        spacing: Theme.spacingMedium

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: row.message.reply ? Theme.primaryContainer : Theme.failureContainer
            Icon {
                anchors.centerIn: parent
                name: row.message.reply ? "chat_bubble" : "favorite"
                size: 20
                color: row.message.reply ? Theme.onPrimaryContainer : Theme.onFailureContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "userName"
                    Layout.fillWidth: true
                    text: row.message.userName || ""
                    font.pixelSize: Theme.fontSizeBodyLarge
                    font.bold: true
                    color: row.ink
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "time"
                    text: row.message.time || ""
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.legibleOn(Theme.onSurfaceVariant, row.ground)
                }
            }
            Label {
                objectName: "action"
                text: row.message.action || ""
                font.pixelSize: Theme.fontSizeBody
                color: row.ink
            }
            Rectangle {
                objectName: "quote"
                visible: row.message.hasQuote === true
                Layout.fillWidth: true
                implicitHeight: quoteText.implicitHeight + 2 * Theme.spacingSmall
                color: Theme.withAlpha(Theme.onSurface, 0.05)
                radius: Theme.radiusSmall
                Rectangle {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: 3
                    color: Theme.primary
                }
                Label {
                    id: quoteText
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                              leftMargin: Theme.spacingMedium; rightMargin: Theme.spacingSmall }
                    text: row.message.quote || ""
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.legibleOn(Theme.onSurfaceVariant, row.ground)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Label {
                objectName: "replyText"
                visible: row.message.hasReplyText === true
                Layout.fillWidth: true
                text: row.message.replyText || ""
                font.pixelSize: Theme.fontSizeBody
                color: row.ink
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "footer"
                visible: text !== ""
                Layout.fillWidth: true
                text: row.message.footer || ""
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.legibleOn(Theme.onSurfaceVariant, row.ground)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
