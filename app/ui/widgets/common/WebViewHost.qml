import QtQuick

// Lends a web view item (owned by its controller) a place to be drawn.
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
}
