import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A row of a hub card, pressed as a whole: its icon plate, the label and a
// chevron.
AbstractButton {
    id: row
    required property var hub
    property string iconName
    property color hue: hub.accent
    property string label
    Layout.fillWidth: true
    implicitHeight: 56
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingMedium
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: KeyActivation.press(row)
    Keys.onEnterPressed: KeyActivation.press(row)

    background: Rectangle {
        radius: 16
        color: Theme.withAlpha(row.hub.textPrimary, row.down ? 0.08 : (row.hovered ? 0.04 : 0))
        FocusRing { target: row; targetRadius: 16 }
    }
    contentItem: RowLayout {
        spacing: Theme.spacingMedium
        HubIconPlate {
            hub: row.hub
            iconName: row.iconName
            hue: row.hue
        }
        Label {
            Layout.fillWidth: true
            text: row.label
            font.pixelSize: Theme.fontSizeBodyLarge
            color: row.hub.textPrimary
            elide: Text.ElideRight
        }
        Icon {
            name: "chevron_right"
            size: 22
            color: row.hub.textSecondary
        }
    }
}
