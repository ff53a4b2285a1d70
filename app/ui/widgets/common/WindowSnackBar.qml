import QtQuick
import QtQuick.Controls
import Pellbrook

// A snack bar on the window, not on the page: a message stays for its time
// even when the page that told it has closed (as after a successful save).
QtObject {
    id: host
    property Item anchorItem                // any item in the window
    property int bottomMargin: 16
    property var current: null           // the bar, kept on the window for the next message

    function show(message, duration) {
        if (!current) {
            const component = Qt.createComponent("qrc:/Pellbrook/ui/widgets/common/SnackBar.qml")
            if (component.status !== Component.Ready) { console.warn(component.errorString()); return }
            const overlay = anchorItem ? anchorItem.Overlay.overlay : null
            if (!overlay) return
            const bar = component.createObject(overlay, { bottomSpacing: host.bottomMargin })
            if (!bar) return
            current = bar
        }
        current.show(message, duration)
    }
}
