import QtQuick
import Pellbrook

// One routed page: its QML (or the placeholder) with `pageName`, `arguments`
// and `router` handed over; a page that fails to load shows the error page.
PageHost {
    id: host
    property var entry: ({})
    property AppRouter router

    source: entry.page ? PageRegistry.pageUrl(entry.page) : ""
    onItemChanged: {
        if (!item) return
        if (item.hasOwnProperty("pageName")) item.pageName = entry.page
        if (item.hasOwnProperty("arguments")) item.arguments = entry.arguments
        if (item.hasOwnProperty("router")) item.router = router
    }
}
