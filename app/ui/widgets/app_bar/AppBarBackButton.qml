import QtQuick
import QtQuick.Controls
import Pellbrook

// The app bars' back arrow. Without a backAction it runs the default back action:
// pop the page when the router (or the enclosing navigator) can go back, else
// go to "/home".
IconButton {
    id: back
    property var backAction        // a function, or undefined for the default
    property AppRouter router    // null: the router of the app the button is in

    implicitWidth: 40
    implicitHeight: 40
    iconName: "arrow_back"
    label: "返回"
    showToolTip: false

    function defaultBack() {
        const r = back.router ? back.router : AppBarNavigation.routerOf(back)
        if (r && r.canPop) {
            r.pop()
            return
        }
        const navigator = AppBarNavigation.navigatorOf(back)
        if (navigator && navigator.depth > 1) {
            navigator.pop()
            return
        }
        if (r) r.go("/home")
    }

    onClicked: {
        if (typeof back.backAction === "function") back.backAction()
        else defaultBack()
    }
}
