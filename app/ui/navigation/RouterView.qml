import QtQuick
import Pellbrook

// What the router shows: the main shell with its branches and, over it, the
// root navigator's pages (which cover the shell; the shell keeps its state).
FocusScope {
    id: view
    // Holds the keyboard focus for the page shown, also across a dialog
    // that took it for a while.
    focus: true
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

    // A focus left with nowhere to go (a closed dialog leaves it on the
    // window) comes back to the page shown, so its keys and Esc work again.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            const window = view.Window.window
            if (window.activeFocusItem === window.contentItem) view.forceActiveFocus()
        }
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
