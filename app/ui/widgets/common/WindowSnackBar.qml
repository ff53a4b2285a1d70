import QtQuick
import QtQuick.Controls
import Pellbrook

// A snack bar on the window, not on the page: a message stays for its time
// even when the page that told it has closed (as after a successful save).
QtObject {
    id: host
    property Item anchorItem                // any item in the window
    property int bottomMargin: 16
    property QtObject current: null      // cleared by itself once the bar is destroyed

    function show(message, duration) {
        if (!current) {
            const component = Qt.createComponent("qrc:/Pellbrook/ui/widgets/common/SnackBar.qml")
            const overlay = anchorItem ? anchorItem.Overlay.overlay : null
            if (!overlay) return
            current = component.createObject(overlay, { parent: overlay, bottomMargin: host.bottomMargin })
            const bar = current
            bar.closed.connect(function() { bar.destroy() })
        }
        current.show(message, duration)
    }
}
