import QtQuick
import Pellbrook

// Shows the router's visible page. A page gets `arguments` (its route
// arguments) and `router`; one that fails to load shows the error page.
Item {
    id: view
    property AppRouter router
    readonly property var entry: router ? router.visibleEntry : ({})

    PageHost {
        id: host
        anchors.fill: parent
        source: view.entry.page ? PageRegistry.pageUrl(view.entry.page) : ""
        onItemChanged: {
            if (!item) return
            if (item.hasOwnProperty("pageName")) item.pageName = view.entry.page
            if (item.hasOwnProperty("arguments")) item.arguments = view.entry.arguments
            if (item.hasOwnProperty("router")) item.router = view.router
        }
    }
}
