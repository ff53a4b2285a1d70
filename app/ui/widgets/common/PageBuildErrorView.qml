import QtQuick
import Pellbrook

// Shown in place of a page that failed to build; no detail reaches the user.
Rectangle {
    color: Theme.pageErrorBackground
    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        text: "页面暂时无法显示，请返回后重试"
        color: Theme.pageErrorText
        font.pixelSize: Theme.fontSizeBody
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
