import QtQuick
import Pellbrook

// Lends a web view item (owned by its controller) a place to be drawn. The
// web view takes every key while it has the focus and hands back to its
// parent, this host, those its page did not use. The engine keeps an Esc
// press to itself and hands back only its release: that release is the
// page's Esc, which leaves the page as anywhere else.
Item {
    id: host
    property Item view
    onViewChanged: place()
    Component.onCompleted: place()
    function place() {
        if (!view) return
        view.parent = host
        view.anchors.fill = host
        view.visible = true
    }
    Keys.onReleased: (event) => {
        if (event.key !== Qt.Key_Escape || event.isAutoRepeat) return
        event.accepted = AppBarNavigation.escape(host)
    }
}
