import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The web pages' error view: an unhappy face, the message and "重新加载".
Rectangle {
    id: errorView
    property string message
    property color iconColor: Theme.outline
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
            color: Theme.onSurface
            font.pixelSize: 15
        }
        FilledButton {
            objectName: "webRetryButton"
            Layout.alignment: Qt.AlignHCenter
            leftPadding: 24; rightPadding: 24
            contentItem: RowLayout {
                spacing: 8
                Icon { name: "refresh"; size: 18; color: Theme.onPrimary }
                Label { text: "重新加载"; color: Theme.onPrimary }
            }
            onClicked: errorView.retry()
        }
    }
}
