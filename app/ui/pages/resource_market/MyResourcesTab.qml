import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "我的购买" or "我的上传": the user's resources as cards; a bought card
// opens its share, an own card shows its buyers.
Item {
    id: tab
    objectName: kind + "ResourcesTab"
    property string kind
    signal preview(string address)

    MyResourcesTabModel { id: vm; kind: tab.kind }

    Spinner {
        anchors.centerIn: parent
        size: 32
        running: vm.status === "loading"
    }

    Label {
        objectName: "myResourcesMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        visible: vm.status === "error" || vm.status === "empty"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: vm.status === "error" ? vm.errorText : vm.emptyText
        font.pixelSize: Theme.fontSizeBodyLarge
        color: Theme.onSurfaceVariant
    }

    ListView {
        id: list
        objectName: "myResourcesList"
        anchors.fill: parent
        visible: vm.status === "ready"
        clip: true
        spacing: Theme.spacingMedium
        topMargin: Theme.spacingMedium
        bottomMargin: Theme.spacingLarge
        ScrollBar.vertical: ScrollBar {}
        model: vm.rows
        readonly property real columnWidth: Math.min(width - 2 * Theme.spacingMedium, Theme.readingWidth)
        delegate: Item {
            required property var modelData
            width: list.width
            height: card.implicitHeight
            MyResourceCard {
                id: card
                x: (list.width - width) / 2
                width: list.columnWidth
                resource: parent.modelData
                bought: tab.kind === "purchased"
                onOpen: vm.open(parent.modelData.id)
                onPreview: tab.preview(parent.modelData.captureUrl)
            }
        }
    }
}
