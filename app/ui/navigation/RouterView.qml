import QtQuick
import Pellbrook

// What the router shows: the main shell with its branches and, over it, the
// root navigator's pages (which cover the shell; the shell keeps its state).
Item {
    id: view
    property AppRouter router
    readonly property var rootPages: router ? (router.revision, router.rootPages) : []
    readonly property bool shellOnRoot: rootPages.length > 0 && rootPages[0].page === "MainShell"
    readonly property var overlayPages: shellOnRoot ? rootPages.slice(1) : rootPages

    MainShell {
        anchors.fill: parent
        router: view.router
        // Drawn only while no root page covers it completely.
        visible: view.shellOnRoot && (view.overlayPages.length === 0 || navigator.busy)
        enabled: view.shellOnRoot && view.overlayPages.length === 0
    }

    // The desktop's back gesture; refused while a gate holds it.
    Shortcut {
        sequences: [StandardKey.Back]
        enabled: view.router !== null
        onActivated: view.router.back()
    }

    NavigatorStack {
        id: navigator
        objectName: "rootNavigator"
        anchors.fill: parent
        router: view.router
        isRoot: true
        pages: view.overlayPages
    }
}
