import QtQuick
import Pellbrook

// Shows its content fading in while it rises 14 px into place over 420 ms,
// at once when animations are switched off.
Item {
    id: entrance
    default property alias content: holder.data
    implicitHeight: holder.childrenRect.height
    property real progress: PageTransitions.reducedMotion ? 1 : 0

    Item {
        id: holder
        width: entrance.width
        height: entrance.height
        opacity: entrance.progress
        y: (1 - entrance.progress) * 14
    }
    NumberAnimation on progress {
        running: !PageTransitions.reducedMotion
        from: 0
        to: 1
        duration: 420
        easing.type: Easing.OutCubic
    }
}
