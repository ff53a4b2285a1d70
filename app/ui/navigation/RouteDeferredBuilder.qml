import QtQuick

// A page body made by `builder` at once (never delayed). Qt Quick redraws
// only what changed, so the body needs no layer of its own to keep the page
// transition and its own updates apart.
Item {
    id: deferred
    objectName: "routeDeferredBuilder"
    property Component builder
    readonly property alias body: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        asynchronous: false
        sourceComponent: deferred.builder
    }
}
