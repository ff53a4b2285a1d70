import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The tab variant of the standard app bar: title row with the back arrow
// (default back action), and a tab bar in the bar's foreground colour.
Rectangle {
    id: bar
    property string title
    property var tabs: []                // tab labels
    property alias currentIndex: tabBar.currentIndex
    property AppRouter router

    readonly property color resolvedBackground: Theme.appBarBackground
    readonly property color resolvedForeground: Theme.appBarForeground

    implicitWidth: parent ? parent.width : 800
    implicitHeight: 104
    color: resolvedBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    DesktopWindowChromeStyle {
        backgroundColor: bar.resolvedBackground
        foregroundColor: bar.resolvedForeground
    }

    Item {
        id: titleRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56

        AppBarBackButton {
            id: backButton
            objectName: "appBarBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconColor: bar.resolvedForeground
            router: bar.router
        }
        Label {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (backButton.x + backButton.width + 8))
            text: bar.title
            color: bar.resolvedForeground
            font.pixelSize: Theme.fontSizeTitleLarge
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            Item { implicitWidth: 8 }
            WindowControls { showInsideFrame: false }
        }
    }

    TabBar {
        id: tabBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48
        Material.accent: bar.resolvedForeground
        background: Item {}
        Repeater {
            model: bar.tabs
            delegate: TabButton {
                required property string modelData
                required property int index
                text: modelData
                contentItem: Label {
                    text: parent.text
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: bar.resolvedForeground
                    opacity: tabBar.currentIndex === index ? 1.0 : 0.72
                }
            }
        }
    }
}
