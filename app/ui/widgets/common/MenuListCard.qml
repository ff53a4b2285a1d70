import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One card of tappable rows (a settings menu, a profile's link list): each
// row an optional icon on its tint square, the title and a chevron; thin
// dividers between rows, indented past the icon. Rows are
// {key, title, icon?, tint?, iconColor?}; a press (mouse, Enter or Space)
// reports the row's key. Each row is in the Tab order with a focus ring.
Rectangle {
    id: card
    property var rows: []
    signal activated(string key)

    implicitHeight: column.implicitHeight
    radius: Theme.radiusMedium
    color: Theme.cardColor
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Repeater {
            model: card.rows
            delegate: ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                readonly property bool hasIcon: !!modelData.icon
                Layout.fillWidth: true
                spacing: 0

                Rectangle {
                    visible: entry.index > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: entry.hasIcon ? 64 : Theme.spacingLarge
                    implicitHeight: 1
                    color: Theme.outlineVariant
                }

                AbstractButton {
                    id: row
                    objectName: "menuRow-" + entry.modelData.key
                    Layout.fillWidth: true
                    implicitHeight: 56
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.modelData.title
                    Keys.onReturnPressed: KeyActivation.press(row)
                    Keys.onEnterPressed: KeyActivation.press(row)
                    onClicked: card.activated(entry.modelData.key)

                    background: Rectangle {
                        // The card's rounded ends stay rounded under the hover tint.
                        radius: entry.index === 0 || entry.index === card.rows.length - 1 ? Theme.radiusMedium : 0
                        color: Theme.withAlpha(Theme.onSurface, row.down ? 0.10 : (row.hovered ? 0.05 : 0))
                        FocusRing { target: row }
                    }

                    contentItem: RowLayout {
                        spacing: Theme.spacingMedium
                        Rectangle {
                            visible: entry.hasIcon
                            Layout.leftMargin: Theme.spacingMedium
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: Theme.radiusMedium
                            color: entry.modelData.tint !== undefined ? entry.modelData.tint : Theme.primaryContainer
                            Icon {
                                anchors.centerIn: parent
                                name: entry.modelData.icon || ""
                                size: 20
                                color: entry.modelData.iconColor !== undefined ? entry.modelData.iconColor
                                                                               : Theme.onPrimaryContainer
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.leftMargin: entry.hasIcon ? 0 : Theme.spacingLarge
                            text: entry.modelData.title
                            elide: Text.ElideRight
                            font.pixelSize: Theme.fontSizeBodyLarge
                            color: Theme.onSurface
                        }
                        Icon {
                            Layout.rightMargin: Theme.spacingMedium
                            name: "chevron_right"
                            size: 22
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
