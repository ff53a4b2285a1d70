import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A plain bar with a back button and a title, for pages that have no app bar of
// their own yet.
Rectangle {
    id: bar
    property string title
    property AppRouter router
    height: 56
    color: "#FEF7FF"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 16
        spacing: 4
        ToolButton {
            visible: bar.router && bar.router.canPop
            contentItem: Icon { name: "arrow_back"; size: 22; color: "#1D1B20" }
            onClicked: bar.router.pop()
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: bar.router && bar.router.canPop ? 0 : 12
            text: bar.title
            font.pixelSize: 20
            color: "#1D1B20"
            elide: Text.ElideRight
        }
    }
}
