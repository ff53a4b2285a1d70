import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The web pages' error view: an unhappy face, the message and "重新加载".
Rectangle {
    id: errorView
    property string message
    property color iconColor: Theme.onSurfaceVariant
    property color buttonColor: Theme.accent
    property color buttonTextColor: Theme.onAccent
    property color textColor: Theme.onSurface
    signal retry()
    color: Theme.surface

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "sentiment_dissatisfied"
            size: 48
            color: errorView.iconColor
        }
        Label {
            Layout.fillWidth: true
            text: errorView.message !== "" ? errorView.message : "内容暂时无法打开，请稍后重试。"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: errorView.textColor
            font.pixelSize: Theme.fontSizeBodyLarge
        }
        FilledButton {
            objectName: "webRetryButton"
            Layout.alignment: Qt.AlignHCenter
            iconName: "refresh"
            text: "重新加载"
            fillColor: errorView.buttonColor
            textColor: errorView.buttonTextColor
            onClicked: errorView.retry()
        }
    }
}
