import QtQuick
import Pellbrook

// The keyboard focus mark: a ring just outside the shape it is placed in (a
// control, its background or its indicator) while `target`, the control, has
// the focus from the keyboard (its `visualFocus`, else its active focus).
// Put one inside a control:
//     ToolButton { FocusRing {} }
Rectangle {
    id: ring
    objectName: "focusRing"
    property Item target: parent
    // Room between the shape and the ring; negative: the ring lies inside it.
    property real gap: Theme.focusRingGap
    // The shape's own corner radius; the ring follows it at its distance.
    property real targetRadius: parent && parent.radius !== undefined ? parent.radius : Theme.radiusMedium
    // On a bar or a filled area: a colour legible there (the bar's text colour).
    property color ringColor: Theme.focusRing
    readonly property real outset: gap + Theme.focusRingWidth
    readonly property bool shown: target !== null && target.enabled
                                  && (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus)

    x: -outset
    y: -outset
    width: parent ? parent.width + 2 * outset : 0
    height: parent ? parent.height + 2 * outset : 0
    radius: Math.max(0, targetRadius + outset)
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: ring.ringColor
    z: 100
    visible: shown
    enabled: false
}
