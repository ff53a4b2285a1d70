import QtQuick
import QtQuick.Controls
import Pellbrook

// One routed page: its QML (or the placeholder) with `pageName`, `arguments`,
// `router`, `route` and `entryId` handed over; a page that fails to load shows the error
// page. Its route lifecycle follows the StackView's activation. The page shown
// takes the keyboard focus, and Esc leaves it as its back arrow does (an open
// dialog, sheet or menu holds the focus and takes Esc first; see
// AppBarNavigation.escape).
PageHost {
    id: host
    objectName: "routedPage"
    property var entry: ({})
    property AppRouter router
    readonly property RouteLifecycle route: lifecycle

    // A page of a shell branch lies under the root navigator's pages while
    // any are shown; it shows again (as when a page of its own stack goes
    // away) once the last of them has gone.
    readonly property bool coveredByRootPages: router !== null && host.StackView.view !== null
                                               && !host.StackView.view.isRoot
                                               && router.rootPageCount > 1
    onCoveredByRootPagesChanged: {
        if (!coveredByRootPages && host.StackView.status === StackView.Active) lifecycle.markEntered()
    }

    RouteLifecycle { id: lifecycle }
    StackView.onActivated: {
        lifecycle.markEntered()
        if (!AppBarNavigation.focusInPopup(host)) host.forceActiveFocus()
    }
    Keys.onEscapePressed: (event) => { event.accepted = AppBarNavigation.escape(host) }
    StackView.onRemoved: lifecycle.markRemoved()
    Component.onDestruction: lifecycle.markRemoved()

    // A page takes every pointer event over it: nothing reaches what it covers.
    MouseArea {
        z: -1
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    // The page gets its name, arguments, router, route and entry id as it is
    // built, never after: its model loads once, with its arguments.
    Component.onCompleted: {
        if (!entry.page) return
        host.load(PageRegistry.pageUrl(entry.page), {
            pageName: entry.page,
            arguments: entry.arguments,
            router: router,
            route: lifecycle,
            entryId: entry.id
        })
    }
}
