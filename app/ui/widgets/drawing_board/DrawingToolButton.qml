import QtQuick
import QtQuick.Controls
import Pellbrook

// A tool of the drawing board's row: an icon button (as the kit's) that shows
// the chosen tool filled while `checked`.
IconButton {
    id: button
    iconColor: checked ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
    // The chosen tool's fill, under the kit's own hover and press shading.
    Rectangle {
        z: -1
        anchors.fill: parent
        radius: width / 2
        color: Theme.secondaryContainer
        visible: button.checked
    }
}
