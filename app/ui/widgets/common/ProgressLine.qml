import QtQuick
import Pellbrook

// A slim progress bar: the track and, in the accent colour, the part done.
Rectangle {
    id: line
    property real value: 0   // 0..1
    implicitHeight: 6
    radius: height / 2
    color: Theme.surfaceContainerHighest
    Accessible.role: Accessible.ProgressBar
    Rectangle {
        width: parent.width * Math.max(0, Math.min(1, line.value))
        height: parent.height
        radius: parent.radius
        color: Theme.accent
    }
}
