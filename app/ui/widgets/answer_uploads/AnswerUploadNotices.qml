import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// What the answer outbox has to say above a page that shows answers (the
// practice screen, the attempt list): answers the server refused, with 重试
// to send them again, and a local queue that cannot keep answers beyond this
// run. Each line shows only while its text is not empty; with none it takes
// no room.
Column {
    id: notices
    // "N 条作答未能保存到服务器" ("" when none is set aside).
    property string setAsideText
    // Why unsent answers are lost when the app closes ("" when the queue keeps them).
    property string offlineKeepingText
    signal retry()

    Rectangle {
        objectName: "setAsideNotice"
        width: parent.width
        height: visible ? 44 : 0
        visible: notices.setAsideText !== ""
        color: Theme.failureContainer
        RowLayout {
            anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingSmall }
            spacing: Theme.spacingSmall
            Icon { name: "cloud_off"; size: 20; color: Theme.onFailureContainer }
            Label {
                Layout.fillWidth: true
                text: notices.setAsideText
                color: Theme.onFailureContainer
                font.pixelSize: Theme.fontSizeBody
                elide: Text.ElideRight
            }
            TextButton {
                objectName: "retryUploadsButton"
                text: "重试"
                // From Tab only: a click leaves the keys where they were (the practice pager's arrows).
                focusPolicy: Qt.TabFocus
                textColor: Theme.onFailureContainer
                onClicked: notices.retry()
            }
        }
    }
    Rectangle {
        objectName: "offlineKeepingNotice"
        width: parent.width
        height: visible ? offlineLabel.implicitHeight + 16 : 0
        visible: notices.offlineKeepingText !== ""
        color: Theme.surfaceContainerHigh
        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
            spacing: 8
            Icon { name: "warning"; size: 18; color: Theme.failure }
            Label {
                id: offlineLabel
                Layout.fillWidth: true
                text: notices.offlineKeepingText
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeSmall
                wrapMode: Text.WordWrap
            }
        }
    }
}
