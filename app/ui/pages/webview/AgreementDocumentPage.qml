import QtQuick
import QtQuick.Controls
import Pellbrook

// An agreement document on the privacy gate's own navigator: the gate's page
// is the route here, so its loading waits for the push. The app root names
// this page to the gate by URL, so it is loaded on the first document only.
WebViewPage {
    route: lifecycle
    RouteLifecycle { id: lifecycle }
    StackView.onActivated: lifecycle.markEntered()
    StackView.onRemoved: lifecycle.markRemoved()
}
