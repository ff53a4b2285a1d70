import QtQuick
import Pellbrook

// A request's status: the kit's chip on the status colour's own fill (with an
// edge at night on the detail page), its label legible on it.
StatusChip {
    id: chip
    property int status
    // The detail page's chip (its own night colours, with an edge at night).
    property bool onDetail: false
    readonly property var colors: (Theme.name, Theme.dark, Theme.requestStatusChip(status, onDetail))

    chipColor: Theme.legibleOn(colors.label, colors.fill)
    color: colors.fill
    border.width: colors.bordered ? 1 : 0
    border.color: colors.edge
}
