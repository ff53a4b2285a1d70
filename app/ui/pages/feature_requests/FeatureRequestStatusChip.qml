import QtQuick
import QtQuick.Controls
import Pellbrook

// A request's status: its label on a tint of the status colour, legible on it.
Rectangle {
    id: chip
    property int status
    property string label
    // The detail page's chip (its own night colours, with an edge at night).
    property bool onDetail: false
    readonly property var colors: (Theme.name, Theme.dark, Theme.requestStatusChip(status, onDetail))

    implicitWidth: text.implicitWidth + 16
    implicitHeight: 24
    radius: height / 2
    color: colors.fill
    border.width: colors.bordered ? 1 : 0
    border.color: colors.edge
    Label {
        id: text
        anchors.centerIn: parent
        text: chip.label
        font.pixelSize: 12
        font.bold: true
        color: Theme.legibleOn(chip.colors.label, chip.colors.fill)
    }
}
