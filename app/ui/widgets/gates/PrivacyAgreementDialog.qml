import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "用户须知": what the app does with personal data, the two agreement links,
// and the decline / accept buttons.
Rectangle {
    id: dialog
    objectName: "privacyAgreementDialog"
    signal accepted()
    signal declined()
    signal openDocument(string title, url url)

    implicitHeight: column.implicitHeight + 48
    radius: Theme.radiusDialog
    color: Theme.cardColor
    border.width: Theme.dark ? 1 : 0
    border.color: Theme.outlineVariant

    readonly property color bodyColor: Theme.withAlpha(Theme.onSurface, 0.7)

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            text: "用户须知"
            font.pixelSize: Theme.fontSizeHeading
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            text: " 我们深知个人信息对您的重要性，我们将按法律法规要求，采取相应安全保护措施，尽力保护您的个人信息安全可控。鉴此，Ambervale(或简称\"我们\"）制定本隐私政策并提醒您︰"
            wrapMode: Text.WordWrap
            lineHeight: 1.4
            font.pixelSize: Theme.fontSizeBody
            color: dialog.bodyColor
        }
        Item { Layout.preferredHeight: 16 }
        Repeater {
            model: ["应用名称：青岚题库",
                    "您在使用各项产品或服务时，将会提供与具体功能相关的个人信息(可能涉及账号)",
                    "您可以对上述信息进行访问、更正、删除及撤回同意",
                    "未经您的再次同意，我们不会将上述信息用于您未授权的其他用途或目的"]
            delegate: Bullet { required property string modelData; text: modelData }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            spacing: 8
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                width: 6; height: 6; radius: 3
                color: Theme.accent
            }
            Column {
                Layout.fillWidth: true
                spacing: 4
                Label { text: "点击同意即表示已阅读并同意"; font.pixelSize: Theme.fontSizeSmall; lineHeight: 1.4; color: dialog.bodyColor }
                AgreementLinksText {
                    width: parent.width
                    textColor: dialog.bodyColor
                    onOpen: (title, url) => dialog.openDocument(title, url)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "privacyDeclineButton"
                text: "拒绝并退出"
                textColor: dialog.bodyColor
                font.weight: Font.Normal
                onClicked: dialog.declined()
            }
            FilledButton {
                objectName: "privacyAcceptButton"
                text: "同意并继续"
                font.weight: Font.DemiBold
                implicitHeight: 44
                onClicked: dialog.accepted()
            }
        }
    }

    component Bullet: RowLayout {
        property alias text: line.text
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            width: 6; height: 6; radius: 3
            color: Theme.accent
        }
        Label {
            id: line
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            lineHeight: 1.4
            font.pixelSize: Theme.fontSizeBody
            color: dialog.bodyColor
        }
    }
}
