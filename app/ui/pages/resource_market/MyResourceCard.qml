import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A card of the user's own list: the screenshot (tap: the preview), title,
// introduction, the share's address and price; "打开" on a bought card, the
// buyers on an own one.
AppCard {
    id: card
    objectName: "resourceCard-" + resource.id
    property var resource: ({})
    property bool bought: true
    signal open()
    signal preview()

    ColumnLayout {
        width: card.availableWidth
        spacing: Theme.spacingSmall

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, width * 9 / 16)
            radius: Theme.radiusMedium
            color: Theme.surfaceContainerHigh
            clip: true
            Image {
                id: shot
                anchors.fill: parent
                source: card.resource.captureUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            Icon {
                anchors.centerIn: parent
                visible: shot.status !== Image.Ready && shot.status !== Image.Loading
                name: "image"
                size: 40
                color: Theme.onSurfaceVariant
            }
            Spinner {
                anchors.centerIn: parent
                size: 24
                running: shot.status === Image.Loading
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.preview()
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.resource.title
            font.pixelSize: Theme.fontSizeBodyLarge
            font.bold: true
            color: Theme.onSurface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.outlineVariant
        }
        Label {
            Layout.fillWidth: true
            text: card.resource.showContent
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "cloudDisk"
            Layout.fillWidth: true
            text: card.resource.cloudDisk
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurface
            elide: Text.ElideMiddle
        }
        Label {
            objectName: "extractionCode"
            Layout.fillWidth: true
            visible: text !== ""
            text: card.resource.code || ""
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny
            Icon { name: "monetization_on"; size: 16; color: Theme.warning }
            Label {
                text: card.resource.gold
                font.pixelSize: Theme.fontSizeSmall
                font.bold: true
                color: Theme.onSurface
            }
            Item { Layout.fillWidth: true }
            OutlinedButton {
                objectName: "openButton"
                visible: card.bought
                text: "打开"
                iconName: "open_in_new"
                onClicked: card.open()
            }
            Label {
                objectName: "buyers"
                visible: !card.bought
                text: card.resource.buyers
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
        }
    }
}
