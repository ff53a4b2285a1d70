import QtQuick
import QtQuick.Layouts
import Pellbrook

// The ordinary web page: the app bar with the title and a back button over the
// web content, its loading view or its error view.
Rectangle {
    id: page
    objectName: "webViewPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    // How the page leaves; undefined: its router pops it.
    property var closeAction
    readonly property alias model: model
    color: Theme.surface

    WebViewPageModel {
        id: model
        url: page.arguments.url || ""
        title: page.arguments.title || ""
        headers: page.arguments.headers || ({})
        learningUserScope: page.arguments.learningUserScope || ""
        route: page.route
        onLeave: page.close()
    }

    function close() {
        if (page.closeAction) page.closeAction()
        else if (page.router) page.router.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StandardAppBar {
            Layout.fillWidth: true
            title: model.title
            showBack: true
            centerTitle: false
            backAction: () => model.handleBack()
        }

        Item {
            objectName: "webContent"
            Layout.fillWidth: true
            Layout.fillHeight: true

            WebViewHost {
                anchors.fill: parent
                view: model.webView
                visible: model.status !== "error"
            }
            WebLoadingView {
                objectName: "web-content-loading"
                anchors.fill: parent
                visible: model.status === "loading" || (model.status === "ready" && !model.webView)
                text: model.loadingText
            }
            WebErrorView {
                objectName: "webErrorView"
                anchors.fill: parent
                visible: model.status === "error"
                message: model.errorText
                onRetry: model.retry()
            }
        }
    }
}
