import QtQuick
import QtQuick.Controls
import Pellbrook

// An agreement document on the privacy gate's own navigator: the gate's page
// is the route here, so its loading waits for the push. Loaded by URL on the
// first document, not with the gate.
WebViewPage {
    route: lifecycle
    RouteLifecycle { id: lifecycle }
    StackView.onActivated: lifecycle.markEntered()
    StackView.onRemoved: lifecycle.markRemoved()
}
