import QtQuick
import QtWebChannel
import QtWebEngine

// The web view of one WebViewController (it sets `controller`, and before the
// view completes a `profile` and a `messagePort` when it wants them); the page
// that shows it reparents it into its content area.
WebEngineView {
    id: view
    objectName: "webEngineContent"
    property QtObject controller
    // The one object pages reach over the message channel (none: no channel).
    property QtObject messagePort: null

    smooth: false
    settings.javascriptCanOpenWindows: false
    settings.localContentCanAccessFileUrls: false
    // The engine's own PDF viewer draws a framed PDF; without plug-ins it shows only a download card.
    settings.pluginsEnabled: true

    // Runs a script for the controller and hands back its value under `id`.
    function runScript(id, source) {
        view.runJavaScript(source, function(result) {
            if (controller) controller.reportScriptResult(id, result)
        })
    }
    // At the creation of every later document, in the top frame's main world.
    function addDocumentCreationScript(name, source) {
        var script = WebEngine.script()
        script.name = name
        script.sourceCode = source
        script.injectionPoint = WebEngineScript.DocumentCreation
        script.worldId = WebEngineScript.MainWorld
        script.runsOnSubFrames = false
        view.userScripts.insert(script)
    }

    WebChannel { id: messageChannel }
    Component.onCompleted: {
        // Only a view that asked for it exposes a channel to its pages.
        if (messagePort) {
            messageChannel.registerObject("pellbrookMessagePort", messagePort)
            view.webChannel = messageChannel
        }
    }

    onNavigationRequested: request => {
        if (!controller || !controller.allowsNavigation(request.url, request.isMainFrame))
            request.reject()
    }
    // Popups are denied: the request is never opened in a view.
    onNewWindowRequested: request => { if (controller) controller.denyPopup(request.requestedUrl) }
    onUrlChanged: { if (controller) controller.reportUrl(view.url) }
    onLoadingChanged: info => {
        if (!controller) return
        if (info.status === WebEngineView.LoadStartedStatus)
            controller.reportLoadStarted(info.url)
        else if (info.status === WebEngineView.LoadSucceededStatus)
            controller.reportLoad(true, "", info.url)
        else if (info.status === WebEngineView.LoadFailedStatus)
            controller.reportLoad(false, info.errorString, info.url)
    }
}
