import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// The kit's one busy indicator: the style's turning arc, `size` across, in
// `color` (the accent unless told). Shown only while `running`; it takes no
// focus and no input.
BusyIndicator {
    id: spinner
    property real size: 48
    property color color: Theme.accent
    implicitWidth: size
    implicitHeight: size
    visible: running
    Material.accent: spinner.color
}
