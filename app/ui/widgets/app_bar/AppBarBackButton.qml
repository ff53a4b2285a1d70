import QtQuick
import QtQuick.Controls
import Pellbrook

// The app bars' back arrow. Without a backAction it runs the default back action:
// pop the page when the router (or the enclosing navigator) can go back, else
// go to "/home".
AbstractButton {
    id: back
    property color iconColor: "white"
    property var backAction        // a function, or undefined for the default
    property AppRouter router    // null: the router of the app the button is in

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: "返回"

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

    background: Rectangle {
        radius: width / 2
        color: back.iconColor
        opacity: back.pressed ? 0.18 : (back.hovered ? 0.10 : 0)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    contentItem: Icon {
        name: "arrow_back"
        size: 22
        color: back.iconColor
    }
}
