import QtQuick
import QtWebEngine

// The web view of one WebViewController (it sets `controller`); the page that
// shows it reparents it into its content area.
WebEngineView {
    id: view
    objectName: "webEngineContent"
    property QtObject controller

    smooth: false
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    // The engine's own PDF viewer draws a framed PDF; without plug-ins it shows only a download card.
    settings.pluginsEnabled: true

    onNavigationRequested: request => {
        if (!controller || !controller.allowsNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    // Popups are denied: the request is never opened in a view.
    onNewWindowRequested: request => { if (controller) controller.denyPopup(request.requestedUrl) }
    onLoadingChanged: info => {
        if (!controller) return
        if (info.status === WebEngineView.LoadSucceededStatus)
            controller.reportLoad(true, "", info.url)
        else if (info.status === WebEngineView.LoadFailedStatus)
            controller.reportLoad(false, info.errorString, info.url)
    }
}
