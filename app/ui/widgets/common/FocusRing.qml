import QtQuick
import Pellbrook

// The keyboard focus ring: an outline in the theme's colour around the item it
// is placed in, shown while that item has the focus from the keyboard (a
// control's `visualFocus`, else its active focus). Put one inside a control:
//     ToolButton { FocusRing {} }
Rectangle {
    id: ring
    objectName: "focusRing"
    readonly property Item target: parent
    // Room between the item and the ring; negative: the ring lies inside the item.
    property real gap: 2
    property real cornerRadius: target && target.radius !== undefined ? target.radius + gap : 8
    readonly property bool shown: !!target && (target.visualFocus !== undefined ? target.visualFocus
                                                                                 : target.activeFocus)

    x: -gap
    y: -gap
    width: target ? target.width + 2 * gap : 0
    height: target ? target.height + 2 * gap : 0
    z: 100
    radius: Math.max(0, cornerRadius)
    color: "transparent"
    border.width: 2
    // The night theme's primary colour is black: the ring takes the text colour there.
    border.color: Theme.dark ? Theme.onSurface : Theme.primary
    visible: shown
    enabled: false
}
