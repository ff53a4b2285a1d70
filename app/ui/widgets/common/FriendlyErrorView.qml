import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A full-page error with an icon, a title, the friendly message and "重试".
Item {
    id: root
    property string errorText
    property string title
    signal retry()
    property bool retryEnabled: true
    property string retryText: "重试"

    readonly property var info: ErrorPresenter.viewInfo(errorText, title)
    // The kind's colour, as near as a 64 px icon may stay legible on the page.
    readonly property color kindColor: Theme.legibleOn(info.color, Theme.pageBackground, 3)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, 420)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 104; height: 104; radius: 52
            color: Theme.withAlpha(root.kindColor, 0.1)
            Icon { anchors.centerIn: parent; name: root.info.icon; size: 64; color: root.kindColor }
        }
        Item { Layout.preferredHeight: Theme.spacingXLarge }
        Label {
            Layout.fillWidth: true
            text: root.info.title
            font.pixelSize: Theme.fontSizeTitleLarge
            font.bold: true
            color: Theme.onSurface
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { Layout.preferredHeight: Theme.spacingMedium }
        Label {
            Layout.fillWidth: true
            text: root.info.message
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Item { Layout.preferredHeight: Theme.spacingXLarge }
        FilledButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            enabled: root.retryEnabled
            iconName: "refresh"
            text: root.retryText
            onClicked: root.retry()
        }
    }
}
