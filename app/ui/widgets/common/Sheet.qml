import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pellbrook

// A bottom sheet: a modal panel that rises from the window's lower edge over a
// shaded backdrop, its top corners rounded, at most `maxWidth` wide and
// centred. Esc and a press on the backdrop close it; `opened()` and `closed()`
// tell when. Its content is laid out in `contentItem` (or the default children),
// at most the reading width and centred. It takes the window's style, not the
// page's, so its colours are set here.
Popup {
    id: sheet
    // Wider windows keep the sheet this wide, centred.
    property real maxWidth: Number.POSITIVE_INFINITY
    // The room around the content.
    property real contentPadding: Theme.spacingLarge
    // The panel, its upper corners and the shade behind it (a page with a
    // palette of its own gives its colours).
    property color panelColor: Theme.cardColor
    property real panelRadius: Theme.radiusLarge
    property color barrierColor: Theme.backdrop

    parent: Overlay.overlay
    modal: true
    focus: true
    width: parent ? Math.min(parent.width, maxWidth) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    // A popup's height stops following its implicit height once it opened:
    // content laid out after that (a grid filled while the sheet was closed is
    // laid out only when shown) would leave the sheet cut short. Bound here it
    // follows, and is never taller than its parent: content scrolls instead.
    height: parent ? Math.min(implicitHeight, parent.height) : 0
    padding: contentPadding
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The enter transition writes `y` and so breaks its binding: a sheet whose
    // height settles only after it opened (its content laid out late) would
    // stay where the transition left it, cut off by the window's lower edge.
    onOpened: y = Qt.binding(() => parent ? parent.height - height : 0)

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.background: sheet.panelColor
    Material.foreground: Theme.onSurface
    Overlay.modal: Rectangle { color: sheet.barrierColor }

    background: Rectangle {
        color: sheet.panelColor
        radius: sheet.panelRadius
        // Square lower corners: the sheet stands on the window's edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.radius
            color: parent.color
        }
    }
    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            to: sheet.parent ? sheet.parent.height - sheet.height : 0
            duration: PageTransitions.reducedMotion ? 0 : 200
            easing.type: Easing.OutCubic
        }
    }
}
