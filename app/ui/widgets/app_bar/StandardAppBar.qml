import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The common page app bar: title (centred unless told otherwise), actions
// (IconButtons in `iconColor`), an optional back arrow; the theme's bar colour
// unless given one. While its page is current the window's title bar takes
// its colours. The title is large text (20 px bold), legible on every theme's bar.
Rectangle {
    id: bar
    property string title
    default property alias actions: actionRow.data
    property var backAction              // a function; undefined: the default back action
    property bool showBack: false
    property var backgroundColor         // undefined: the theme's bar colour (its primary)
    property var foregroundColor         // undefined: readable on the background
    property var centerTitle             // undefined: the theme's choice (centred)
    property Component leading: null
    property AppRouter router            // for the default back action; null: the running app's

    readonly property color resolvedBackground: backgroundColor !== undefined ? backgroundColor
                                                                              : Theme.appBarBackground
    readonly property color resolvedForeground: foregroundColor !== undefined
                                                ? foregroundColor
                                                : (backgroundColor !== undefined
                                                   ? Theme.chromeForegroundFor(resolvedBackground)
                                                   : Theme.appBarForeground)
    // For icons and text placed on the bar.
    readonly property color iconColor: resolvedForeground
    readonly property bool titleCentered: centerTitle !== undefined ? centerTitle : true
    readonly property Item backButton: leadingLoader.item && leadingLoader.item.objectName === "appBarBack"
                                       ? leadingLoader.item : null

    implicitWidth: parent ? parent.width : 800
    implicitHeight: 56
    color: resolvedBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    DesktopWindowChromeStyle {
        backgroundColor: bar.resolvedBackground
        foregroundColor: bar.resolvedForeground
    }

    WindowDragArea {
        anchors.fill: parent
    }

    Loader {
        id: leadingLoader
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: bar.leading ? bar.leading : (bar.showBack ? backComponent : null)
    }
    Component {
        id: backComponent
        AppBarBackButton {
            objectName: "appBarBack"
            iconColor: bar.resolvedForeground
            backAction: bar.backAction
            router: bar.router
        }
    }

    Label {
        id: titleLabel
        text: bar.title
        color: bar.resolvedForeground
        font.pixelSize: Theme.fontSizeTitleLarge
        font.bold: true
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: bar.titleCentered ? Text.AlignHCenter : Text.AlignLeft
        anchors.verticalCenter: parent.verticalCenter
        x: bar.titleCentered ? Math.max(sideRoom, (bar.width - width) / 2)
                             : (leadingLoader.item ? leadingLoader.x + leadingLoader.width + 8 : 16)
        width: bar.titleCentered ? Math.min(implicitWidth, bar.width - 2 * sideRoom)
                                 : Math.max(0, trailing.x - x - 8)
        readonly property real sideRoom: Math.max(leadingLoader.x + leadingLoader.width, bar.width - trailing.x) + 8
    }

    RowLayout {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        RowLayout {
            id: actionRow
            spacing: 0
        }
        Item { implicitWidth: 8 }
        WindowControls { showInsideFrame: false }
    }
}
