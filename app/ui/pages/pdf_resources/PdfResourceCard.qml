import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One material: its cover (or its category's icon on the category's tint),
// title, pills, format, and the preview and download buttons. Below 900
// pixels the buttons share a line of their own; from 900 on everything
// stands in one line.
AppCard {
    id: card
    property var row: ({})
    readonly property bool wide: width >= 900
    readonly property color toneInk: Theme.markTone(row.tone)
    signal previewClicked()
    signal downloadClicked()

    GridLayout {
        width: card.availableWidth
        columns: card.wide ? 2 : 1
        columnSpacing: Theme.spacingMedium
        rowSpacing: Theme.spacingMedium

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingMedium

            AbstractButton {
                id: thumb
                objectName: "thumbnail"
                readonly property bool hasCover: card.row.thumbnailUrl !== "" && cover.status !== Image.Error
                Layout.preferredWidth: 64
                Layout.preferredHeight: 84
                enabled: hasCover
                focusPolicy: hasCover ? Qt.StrongFocus : Qt.NoFocus
                Accessible.role: hasCover ? Accessible.Button : Accessible.Graphic
                Accessible.name: hasCover ? "预览 " + card.row.title : card.row.title
                onClicked: card.previewClicked()
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: Theme.withAlpha(card.toneInk, Theme.markTint)
                    FocusRing { target: thumb; targetRadius: Theme.radiusSmall }
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        visible: cover.status !== Image.Ready
                        name: card.row.categoryIcon
                        size: 30
                        color: card.toneInk
                    }
                    Image {
                        id: cover
                        anchors.fill: parent
                        source: card.row.thumbnailUrl
                        sourceSize.width: 320
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        smooth: false
                        visible: status === Image.Ready
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                Label {
                    objectName: "materialTitle"
                    Layout.fillWidth: true
                    text: card.row.title
                    font.pixelSize: Theme.fontSizeBodyLarge
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny + 2
                    Repeater {
                        model: [
                            { icon: card.row.categoryIcon, text: card.row.categoryLabel, shown: true },
                            { icon: "info", text: card.row.meta, shown: true },
                            { icon: "folder", text: "目录占位", shown: card.row.placeholder }
                        ]
                        Rectangle {
                            visible: modelData.shown
                            width: Math.min(pill.implicitWidth + 12, card.availableWidth - 90)
                            height: 22
                            radius: height / 2
                            color: Theme.surfaceContainerHigh
                            Row {
                                id: pill
                                anchors.verticalCenter: parent.verticalCenter
                                x: 6
                                spacing: 3
                                Icon {
                                    name: modelData.icon
                                    size: 13
                                    color: Theme.onSurfaceVariant
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    text: modelData.text
                                    width: Math.min(implicitWidth, card.availableWidth - 120)
                                    elide: Text.ElideRight
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onSurfaceVariant
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "formatBadge"
                Layout.alignment: Qt.AlignTop
                implicitWidth: formatText.implicitWidth + 12
                implicitHeight: 22
                radius: Theme.radiusSmall
                color: Theme.withAlpha(card.toneInk, Theme.markTint)
                Label {
                    id: formatText
                    anchors.centerIn: parent
                    text: card.row.format
                    font.pixelSize: Theme.fontSizeTiny
                    font.weight: Font.Bold
                    color: card.toneInk
                }
            }
        }

        RowLayout {
            Layout.fillWidth: !card.wide
            spacing: Theme.spacingMedium
            OutlinedButton {
                objectName: "previewButton"
                Layout.fillWidth: !card.wide
                Layout.preferredWidth: card.wide ? 122 : -1
                text: card.row.previewLabel
                iconName: card.row.previewIcon
                enabled: card.row.canPreview && !card.row.previewBusy
                busy: card.row.previewBusy
                onClicked: card.previewClicked()
            }
            FilledButton {
                objectName: "downloadButton"
                Layout.fillWidth: !card.wide
                Layout.preferredWidth: card.wide ? 132 : -1
                text: card.row.downloadLabel
                iconName: card.row.downloadIcon
                enabled: card.row.downloadable && !card.row.downloadBusy
                busy: card.row.downloadBusy
                onClicked: card.downloadClicked()
            }
        }
    }
}
