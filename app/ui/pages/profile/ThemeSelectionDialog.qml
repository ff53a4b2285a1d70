import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The theme centre: one tile per theme in the table's order, filled with its
// seed colour and labelled with its Chinese name. A tile closes the dialog at
// once and reports the theme's stored name.
AppDialog {
    id: dialog
    objectName: "themeSelectionDialog"
    signal chosen(string name)

    readonly property int tileSize: 84
    title: "设置主题"
    width: Math.min(parent ? parent.width - 2 * Theme.spacingXLarge : 520, 520)
    height: Math.min(parent ? parent.height - 2 * Theme.spacingXLarge : 560, implicitHeight)

    contentItem: ScrollView {
        clip: true
        contentWidth: availableWidth
        Flow {
            width: parent.width
            spacing: 10
            // Centred: the rows' spare room split on both sides.
            readonly property int perRow: Math.max(1, Math.floor((width + spacing) / (dialog.tileSize + spacing)))
            leftPadding: Math.max(0, (width - (perRow * dialog.tileSize + (perRow - 1) * spacing)) / 2)

            Repeater {
                model: Theme.names
                delegate: AbstractButton {
                    id: tile
                    required property string modelData
                    readonly property color seed: Theme.seedOf(modelData)
                    objectName: "theme-" + modelData
                    width: dialog.tileSize
                    height: dialog.tileSize
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: Theme.displayNameOf(modelData)
                    Keys.onReturnPressed: KeyActivation.press(tile)
                    Keys.onEnterPressed: KeyActivation.press(tile)
                    onClicked: {
                        dialog.close()
                        dialog.chosen(modelData)
                    }
                    background: Rectangle {
                        radius: Theme.radiusMedium
                        color: tile.seed
                        border.width: tile.hovered ? 2 : 1
                        border.color: Theme.outline
                        FocusRing { target: tile }
                    }
                    contentItem: Label {
                        text: Theme.displayNameOf(tile.modelData)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WrapAnywhere
                        font.pixelSize: Theme.fontSizeTiny
                        font.bold: true
                        color: Theme.chromeForegroundFor(tile.seed)
                    }
                }
            }
        }
    }

    buttons: [
        TextButton {
            objectName: "themeDialogClose"
            text: "关闭"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    ]
}
