import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// One answer of a result beside its question, over the whole page: the app
// bar "第12题" with a close button, then the review of that answer.
Popup {
    id: dialog
    property var card: ({})

    objectName: "questionDetailDialog"
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface
    background: Rectangle { color: Theme.pageBackground }

    contentItem: Item {
        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: dialog.card.heading || ""
            leading: Component {
                IconButton {
                    objectName: "detailClose"
                    iconName: "close"
                    label: "关闭"
                    iconColor: bar.iconColor
                    onClicked: dialog.close()
                }
            }
        }
        ScrollColumn {
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            topPadding: Theme.spacingLarge
            bottomPadding: Theme.spacingLarge
            MockExamReviewContent {
                Layout.fillWidth: true
                card: dialog.card
            }
        }
    }
}
