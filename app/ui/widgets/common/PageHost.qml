import QtQuick
import Pellbrook

// Hosts one page; a page that fails to load shows the app-wide error page. A
// focus scope: the page's own focused field gets the keys when the host does.
// The page is built with what it is handed already set (see PageBuilder), so
// that its model starts with its arguments.
FocusScope {
    id: host
    readonly property Item item: slot.page
    readonly property bool failed: slot.buildFailed || forcedError
    // Set by a page whose arguments turned out unusable.
    property bool forcedError: false

    // Builds the page at `url` (once) with those of `properties` it declares.
    function load(url, properties) {
        if (slot.page !== null || slot.buildFailed) return
        const page = PageBuilder.build(url, slot, properties)
        if (page === null) {
            slot.buildFailed = true
            return
        }
        page.anchors.fill = slot
        slot.page = page
    }

    FocusScope {
        id: slot
        property Item page: null
        property bool buildFailed: false
        anchors.fill: parent
        focus: true
        visible: !host.failed
    }
    // Built only for a page that failed: nearly every page never needs it.
    Loader {
        anchors.fill: parent
        active: host.failed
        sourceComponent: Component { PageBuildErrorView {} }
    }
}
