import QtQuick
import Pellbrook

// What the router shows: the main shell with its branches, or the page on top
// of the root navigator (which covers the shell; the shell keeps its state).
Item {
    id: view
    property AppRouter router
    readonly property bool shellShown: router ? router.shellShown : false

    MainShell {
        anchors.fill: parent
        router: view.router
        visible: view.shellShown
    }

    RoutedPage {
        objectName: "rootRoutedPage"
        anchors.fill: parent
        visible: !view.shellShown
        router: view.router
        entry: view.router && !view.shellShown ? view.router.visibleEntry : ({})
    }
}
