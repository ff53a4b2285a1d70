import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A statistics card: a heading with its icon over tiles in rows of two, each
// an icon, a large value and a small label; a spinner in their place while
// `loading`. `tiles`: [{icon, value, label}].
AppCard {
    id: card
    property string title: "练题统计"
    property string iconName: "insights"
    property var tiles: []
    property bool loading: false
    // Shown under the tiles (a figure that could not be fetched), with 重试.
    property string note
    signal retry()

    ColumnLayout {
        width: card.availableWidth
        spacing: Theme.spacingMedium

        RowLayout {
            spacing: Theme.spacingSmall
            Icon { name: card.iconName; size: 22; color: Theme.accent }
            Label { text: card.title; font.pixelSize: Theme.fontSizeTitle; font.bold: true; color: Theme.onSurface }
        }

        Spinner {
            Layout.alignment: Qt.AlignHCenter
            running: card.loading
        }

        GridLayout {
            visible: !card.loading
            Layout.fillWidth: true
            columns: 2
            rowSpacing: Theme.spacingMedium
            columnSpacing: Theme.spacingMedium
            Repeater {
                model: card.tiles
                delegate: Rectangle {
                    required property var modelData
                    objectName: "statTile-" + modelData.label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: tileColumn.implicitHeight + 2 * Theme.spacingMedium
                    radius: Theme.radiusMedium
                    color: Theme.surfaceContainerHigh
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label + " " + modelData.value
                    ColumnLayout {
                        id: tileColumn
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
                        spacing: 2
                        Icon {
                            Layout.alignment: Qt.AlignHCenter
                            name: modelData.icon
                            size: 22
                            color: Theme.accent
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.value
                            font.pixelSize: Theme.fontSizeHeading
                            font.bold: true
                            color: Theme.onSurface
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: modelData.label
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        RowLayout {
            visible: card.note !== ""
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Icon { name: "error_outline"; size: 18; color: Theme.failure }
            Label {
                objectName: "statsNote"
                Layout.fillWidth: true
                text: card.note
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeSmall
                color: Theme.onSurfaceVariant
            }
            TextButton { objectName: "statsRetryButton"; text: "重试"; onClicked: card.retry() }
        }
    }
}
