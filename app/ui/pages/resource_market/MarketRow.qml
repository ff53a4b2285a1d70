import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One resource of the market: its screenshot (tap: the preview), title and
// introduction, uploader and price, and "购买" or, once bought, "打开" and
// "反馈" (the share no longer works).
AppCard {
    id: row
    objectName: "marketRow-" + resource.id
    property var resource: ({})
    property bool buying: false
    property bool reporting: false
    signal buy()
    signal open()
    signal report()
    signal preview()
    signal thumbnailFailed(string address)

    RowLayout {
        width: row.availableWidth
        spacing: Theme.spacingMedium

        Rectangle {
            Layout.preferredWidth: 112
            Layout.preferredHeight: 84
            Layout.alignment: Qt.AlignTop
            radius: Theme.radiusMedium
            color: Theme.surfaceContainerHigh
            clip: true
            readonly property bool failed: row.resource.captureUrl === "" || thumb.status === Image.Error

            Image {
                id: thumb
                objectName: "thumbnail"
                anchors.fill: parent
                source: row.resource.captureUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: !parent.failed
                onStatusChanged: if (status === Image.Error) row.thumbnailFailed(row.resource.captureUrl)
            }
            Icon {
                anchors.centerIn: parent
                visible: parent.failed
                name: "hide_image"
                size: 32
                color: Theme.onSurfaceVariant
            }
            ProgressBar {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacingTiny }
                visible: thumb.status === Image.Loading
                indeterminate: thumb.progress <= 0
                value: thumb.progress
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.preview()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny
            Label {
                Layout.fillWidth: true
                text: row.resource.title
                font.pixelSize: Theme.fontSizeBodyLarge
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: row.resource.showContent
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingTiny
                Icon { name: "person"; size: 16; color: Theme.onSurfaceVariant }
                Label {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: row.resource.createUser
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
                Item { implicitWidth: Theme.spacingSmall }
                Icon { name: "monetization_on"; size: 16; color: Theme.warning }
                Label {
                    objectName: "price"
                    text: row.resource.gold
                    font.pixelSize: Theme.fontSizeSmall
                    font.bold: true
                    color: Theme.onSurface
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    objectName: "buyButton"
                    visible: !row.resource.purchased
                    text: "购买"
                    busy: row.buying
                    enabled: !row.buying
                    onClicked: row.buy()
                }
                TextButton {
                    objectName: "reportButton"
                    visible: row.resource.purchased === true
                    text: "反馈"
                    busy: row.reporting
                    enabled: !row.reporting
                    onClicked: row.report()
                }
                OutlinedButton {
                    objectName: "openButton"
                    visible: row.resource.purchased === true
                    text: "打开"
                    iconName: "open_in_new"
                    onClicked: row.open()
                }
            }
        }
    }
}
