import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Nothing could be shown: "内容暂时没有加载成功", the message and "重新加载".
Item {
    id: failure
    property string message
    signal retry()
    readonly property var colors: Theme.mustStudy

    MustStudySurface {
        anchors.centerIn: parent
        width: Math.min(440, parent.width - 2 * Theme.spacingLarge)
        padding: Theme.spacingXLarge
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacingMedium
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "cloud_off"
                size: 40
                color: failure.colors.secondaryInk
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "内容暂时没有加载成功"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: failure.colors.text
            }
            Label {
                objectName: "mustStudyFailureMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: failure.message
                font.pixelSize: Theme.fontSizeBody
                color: failure.colors.secondaryInk
            }
            FilledButton {
                objectName: "mustStudyReload"
                Layout.alignment: Qt.AlignHCenter
                iconName: "refresh"
                text: "重新加载"
                fillColor: failure.colors.accentFill
                textColor: failure.colors.onFill
                onClicked: failure.retry()
            }
        }
    }
}
