import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "赚金币": the ways to earn gold, as the page model lists them. A row's
// button asks the model, which closes the sheet before it acts.
Sheet {
    id: sheet
    objectName: "earnGoldSheet"
    required property var hub
    property var rows: []
    signal closeAsked()
    signal actionAsked(string key)

    maxWidth: 560
    panelColor: hub.surface
    panelRadius: 24
    barrierColor: hub.scrim
    contentPadding: 0
    // Grows to the window's height at most, then scrolls.
    height: parent ? Math.min(parent.height, content.implicitHeight + 2 * Theme.spacingLarge) : 0
    onClosed: closeAsked()

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * Theme.spacingLarge
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            x: Theme.spacingXLarge
            y: Theme.spacingMedium
            width: parent.width - 2 * Theme.spacingXLarge
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 40
                implicitHeight: 4
                radius: 2
                color: sheet.hub.border
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingSmall
                Label {
                    Layout.fillWidth: true
                    text: "赚金币"
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: sheet.hub.textPrimary
                }
                IconButton {
                    objectName: "earn-gold-close"
                    iconName: "close"
                    label: "关闭"
                    iconColor: sheet.hub.textSecondary
                    onClicked: sheet.closeAsked()
                }
            }
            Repeater {
                model: sheet.rows
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    RowLayout {
                        objectName: "rewardRow-" + entry.modelData.key
                        Layout.fillWidth: true
                        Layout.minimumHeight: 64
                        spacing: Theme.spacingMedium
                        HubIconPlate {
                            hub: sheet.hub
                            iconName: entry.modelData.icon
                            hue: sheet.hub[entry.modelData.iconTone]
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 40
                            text: entry.modelData.title
                            font.pixelSize: Theme.fontSizeBodyLarge
                            color: sheet.hub.textPrimary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            // "accent" on "accentSoft", "gold" on "goldSoft".
                            readonly property color ground: sheet.hub[entry.modelData.badgeTone + "Soft"]
                            implicitWidth: badge.implicitWidth + 2 * Theme.spacingSmall
                            implicitHeight: badge.implicitHeight + Theme.spacingTiny
                            radius: height / 2
                            color: ground
                            Label {
                                id: badge
                                anchors.centerIn: parent
                                text: entry.modelData.badge
                                font.pixelSize: Theme.fontSizeCaption
                                font.bold: true
                                color: Theme.legibleOn(sheet.hub[entry.modelData.badgeTone], parent.ground)
                            }
                        }
                        Item { Layout.fillWidth: true; Layout.maximumWidth: Theme.spacingLarge }
                        FilledButton {
                            objectName: "rewardButton-" + entry.modelData.key
                            visible: entry.modelData.button !== ""
                            text: entry.modelData.button
                            fillColor: sheet.hub.accentButton
                            textColor: sheet.hub.onAccentButton
                            font.bold: true
                            cornerRadius: 18
                            leftPadding: Theme.spacingLarge
                            rightPadding: Theme.spacingLarge
                            topPadding: Theme.spacingSmall
                            bottomPadding: Theme.spacingSmall
                            onClicked: sheet.actionAsked(entry.modelData.key)
                        }
                        Label {
                            visible: entry.modelData.button === ""
                            text: entry.modelData.note
                            font.pixelSize: Theme.fontSizeSmall
                            color: sheet.hub.textSecondary
                        }
                    }
                    Rectangle {
                        visible: entry.modelData.divider
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: sheet.hub.border
                    }
                }
            }
        }
    }
}
