import QtQuick
import QtQuick.Controls
import Pellbrook

// A rounded pill: the label in bold in its colour on a light (8 %) tint of it.
Rectangle {
    id: chip
    property string label
    property color chipColor: Theme.accent
    implicitWidth: text.implicitWidth + 16
    implicitHeight: 24
    radius: height / 2
    color: Theme.withAlpha(chipColor, 0.08)
    Label {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 16)
        text: chip.label
        elide: Text.ElideRight
        font.pixelSize: Theme.fontSizeCaption
        font.bold: true
        color: chip.chipColor
    }
}
