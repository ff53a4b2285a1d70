import QtQuick
import QtQuick.Controls
import Pellbrook

// The one way to refresh a page on a desktop, which has no pull gesture: an
// app-bar button "刷新", and F5 while its page is the one shown. Either runs
// `target.refresh()` (the page model's refresh; a model without one reloads
// as its error view's "重试" does) and emits `refreshRequested`. While `busy`
// it shows a spinner and takes no second press.
IconButton {
    id: button
    objectName: "refreshButton"
    // The page model (or any object with refresh() or retry()).
    property QtObject target
    property bool busy: false
    signal refreshRequested()

    iconName: "refresh"
    label: "刷新"
    enabled: !busy

    // The routed page the button is on (null outside a router, as in a test of one page).
    property Item page: null
    Component.onCompleted: page = AppBarNavigation.routedPageOf(button)
    readonly property bool onShownPage: page === null
                                        || (page.router !== null && page.router.visibleEntry.id === page.entry.id)

    function trigger() {
        if (!button.enabled) return
        button.refreshRequested()
        if (!button.target) return
        if (typeof button.target.refresh === "function") button.target.refresh()
        else if (typeof button.target.retry === "function") button.target.retry()
    }
    onClicked: trigger()

    Shortcut {
        sequences: ["F5"]
        enabled: button.visible && button.enabled && button.onShownPage
        onActivated: button.trigger()
    }

    Spinner {
        anchors.centerIn: parent
        size: 20
        color: button.iconColor
        running: button.busy
    }
    contentItem: Icon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
        opacity: button.busy ? 0 : (button.enabled ? 1 : 0.38)
    }
}
