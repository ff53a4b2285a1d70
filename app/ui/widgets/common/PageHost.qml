import QtQuick

// Hosts one page; a page that fails to load shows the app-wide error page. A
// focus scope: the page's own focused field gets the keys when the host does.
FocusScope {
    id: host
    property alias source: loader.source
    property alias sourceComponent: loader.sourceComponent
    readonly property alias item: loader.item
    readonly property bool failed: loader.status === Loader.Error || forcedError
    // Set by a page whose arguments turned out unusable.
    property bool forcedError: false

    Loader {
        id: loader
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
