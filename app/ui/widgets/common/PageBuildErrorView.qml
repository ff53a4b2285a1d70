import QtQuick

// Shown in place of a page that failed to build; no detail reaches the user.
Rectangle {
    color: "#F5F5F5"
    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        text: "页面暂时无法显示，请返回后重试"
        color: "#616161"
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
