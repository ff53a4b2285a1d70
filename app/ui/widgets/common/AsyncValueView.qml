import QtQuick
import QtQuick.Controls
import Pellbrook

// An asynchronous value: a spinner while loading, the friendly error text on
// failure, else its content (the children).
Item {
    id: root
    // "loading", "data" or "error"
    property string status: "loading"
    property string errorText
    default property alias content: holder.data

    BusyIndicator {
        anchors.centerIn: parent
        running: root.status === "loading"
        visible: running
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.status === "error"
        text: ErrorPresenter.friendlyMessage(root.errorText)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    Item {
        id: holder
        anchors.fill: parent
        visible: root.status === "data"
    }
}
