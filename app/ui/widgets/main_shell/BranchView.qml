import QtQuick
import Pellbrook

// One shell branch: the page on top of its own stack.
RoutedPage {
    id: view
    property int branch
    readonly property var pages: router ? (router.revision, router.branchPages(branch)) : []
    entry: pages.length > 0 ? pages[pages.length - 1] : ({})
}
