import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The strip a practice page shows while a forced logout is pending; worded by
// the auth state's reason code ("unknown" when it has none).
Rectangle {
    id: banner
    objectName: "logoutBanner"
    property string reason: "unknown"

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 24
    color: Theme.logoutBannerBackground

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 12
        Icon {
            objectName: "logoutBannerIcon"
            Layout.alignment: Qt.AlignVCenter
            name: "warning_amber"
            size: 24
            color: Theme.logoutBannerIcon
        }
        Label {
            objectName: "logoutBannerText"
            Layout.fillWidth: true
            text: LogoutBannerTexts.forReason(banner.reason)
            font.pixelSize: Theme.fontSizeBody
            color: Theme.logoutBannerText
            wrapMode: Text.WordWrap
        }
    }
}
