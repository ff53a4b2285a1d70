import QtQuick
import Pellbrook

// One shell branch: its own navigator over its own stack. The navigator is
// made when the branch first has a page (its first visit, or the preloaded
// branch) and then kept, so a branch never opened costs nothing.
Loader {
    id: branchView
    property int branch
    property AppRouter router
    readonly property var pages: router ? (router.revision, router.branchPages(branch)) : []

    active: false
    onPagesChanged: if (pages.length > 0) active = true
    Component.onCompleted: if (pages.length > 0) active = true

    sourceComponent: NavigatorStack {
        objectName: "branchNavigator" + branchView.branch
        router: branchView.router
        pages: branchView.pages
    }
}
