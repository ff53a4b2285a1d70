import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// An asynchronous value: a spinner while loading; on failure the friendly
// error (the full error view with "重试" when `canRetry`); an empty state
// (icon, title, hint) when there is nothing; else its content (the children).
// `status` is the view-models' word: "loading", "error", "empty" or "ready".
// Inside a scrolling column it takes the height of what it shows.
Item {
    id: root
    property string status: "loading"
    property string errorText
    property string errorTitle
    property bool canRetry: false
    property string retryText: "重试"
    property string emptyIcon: "inbox"
    property string emptyTitle: "暂无内容"
    property string emptyHint
    default property alias content: holder.data
    signal retry()

    // In a column: as tall as its content once ready, else room for the state shown.
    implicitHeight: status === "ready" ? (holder.children.length > 0 ? holder.children[0].implicitHeight : 0) : 240

    Spinner {
        objectName: "asyncLoading"
        anchors.centerIn: parent
        running: root.status === "loading"
    }

    FriendlyErrorView {
        objectName: "asyncError"
        anchors.fill: parent
        visible: root.status === "error" && root.canRetry
        errorText: root.errorText
        title: root.errorTitle
        retryText: root.retryText
        onRetry: root.retry()
    }
    Label {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        visible: root.status === "error" && !root.canRetry
        text: ErrorPresenter.friendlyMessage(root.errorText)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurfaceVariant
    }

    ColumnLayout {
        objectName: "asyncEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.readingWidth)
        visible: root.status === "empty"
        spacing: Theme.spacingSmall
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: root.emptyIcon
            size: 64
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            text: root.emptyTitle
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: root.emptyHint !== ""
            text: root.emptyHint
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurfaceVariant
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        visible: root.status === "ready"
    }
}
