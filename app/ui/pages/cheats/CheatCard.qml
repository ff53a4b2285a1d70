import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One article of the tip list: the pinned and hot badges, the title, the
// preview in two lines, then the views and likes (the heart red when liked).
CardButton {
    id: card
    property var cheat: ({})
    Accessible.name: cheat.title || ""

    component Badge: Rectangle {
        property string text
        property color tone
        implicitWidth: badgeLabel.implicitWidth + 10
        implicitHeight: 20
        radius: Theme.radiusSmall
        color: Theme.withAlpha(tone, Theme.markTint)
        border.width: 1
        border.color: tone
        Label {
            id: badgeLabel
            anchors.centerIn: parent
            text: parent.text
            font.pixelSize: Theme.fontSizeTiny
            font.bold: true
            color: parent.tone
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Badge {
                objectName: "pinnedBadge"
                visible: card.cheat.pinned === true
                Layout.alignment: Qt.AlignTop
                text: "置顶"
                tone: Theme.markTone(card.cheat.pinnedTone)
            }
            Badge {
                objectName: "hotBadge"
                visible: (card.cheat.badge || "") !== ""
                Layout.alignment: Qt.AlignTop
                text: card.cheat.badge || ""
                tone: Theme.markTone(card.cheat.badgeTone)
            }
            Label {
                Layout.fillWidth: true
                text: card.cheat.title || ""
                font.pixelSize: Theme.fontSizeSubtitle
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Icon {
                Layout.alignment: Qt.AlignVCenter
                name: "chevron_right"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }

        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: card.cheat.preview || ""
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        RowLayout {
            spacing: Theme.spacingTiny
            Icon { name: "visibility"; size: 16; color: Theme.onSurfaceVariant }
            Label {
                text: String(card.cheat.viewCount || 0)
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
            Item { implicitWidth: Theme.spacingMedium }
            Icon {
                objectName: "likeHeart"
                name: card.cheat.liked ? "favorite" : "favorite_border"
                size: 16
                color: card.cheat.liked ? Theme.failure : Theme.onSurfaceVariant
            }
            Label {
                text: String(card.cheat.likeCount || 0)
                font.pixelSize: Theme.fontSizeSmall
                color: card.cheat.liked ? Theme.failure : Theme.onSurfaceVariant
            }
        }
    }
}
