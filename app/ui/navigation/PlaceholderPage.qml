import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Stands in for a page that is not built yet: its title and a word that it is
// coming, nothing of the arguments the route resolved for it.
Item {
    id: page
    objectName: "placeholderPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: PageRegistry.placeholderTitle(page.pageName, page.arguments || ({}))
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }
    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        topPadding: Theme.spacingXLarge * 2
        spacing: Theme.spacingMedium
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 48
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "该功能即将上线"
            font.pixelSize: Theme.fontSizeHeading
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "敬请期待"
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
    }
}
