import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The login page's sign-in with other platforms' accounts and its binding
// chips. Hidden on desktop systems, where none of it is offered.
Item {
    id: section
    objectName: "otherPlatformSignInSection"

    // The page's own sign-in runs: these controls are disabled as well.
    property bool pageSigningIn: false
    readonly property alias model: vm
    signal finished(var popResult)

    visible: vm.sectionVisible
    implicitWidth: column.implicitWidth
    implicitHeight: visible ? column.implicitHeight : 0

    OtherPlatformSignInSectionModel {
        id: vm
        pageSigningIn: section.pageSigningIn
        onFinishSuccessfulLogin: (popResult) => section.finished(popResult)
    }

    // A provider's sign-in: filled for the main way, outlined for the others.
    component ProviderButton: Item {
        id: provider
        property string text
        property string iconName
        property bool outlined: true
        signal clicked()
        Layout.fillWidth: true
        implicitHeight: 48
        FilledButton {
            anchors.fill: parent
            visible: !provider.outlined
            enabled: provider.enabled
            text: provider.text
            iconName: provider.iconName
            onClicked: provider.clicked()
        }
        OutlinedButton {
            anchors.fill: parent
            visible: provider.outlined
            enabled: provider.enabled
            text: provider.text
            iconName: provider.iconName
            onClicked: provider.clicked()
        }
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 12

        // Huawei quick sign-in (OpenHarmony).
        AppCard {
            objectName: "huaweiSection"
            Layout.fillWidth: true
            visible: vm.huaweiQuickMode
            padding: Theme.spacingMedium

            ColumnLayout {
                id: huaweiColumn
                width: parent.width
                spacing: Theme.spacingSmall
                RowLayout {
                    Icon { name: "shield"; size: 20; color: Theme.accent }
                    Label { text: "华为快捷登录"; font.pixelSize: Theme.fontSizeBodyLarge; font.bold: true; color: Theme.onSurface }
                    Item { Layout.fillWidth: true }
                    TextButton {
                        text: "刷新手机号摘要"
                        enabled: !vm.busy
                        onClicked: vm.refreshHuaweiSection()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: "仅鸿蒙端显示，登录后会自动同步华为头像和昵称"
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurfaceVariant
                }
                // Holds the place of the native Huawei account button.
                Item { Layout.fillWidth: true; Layout.preferredHeight: 52 }
            }
        }

        ProviderButton {
            visible: vm.huaweiQuickMode
            text: "其他方式登录"
            iconName: "login"
            enabled: !vm.busy
            onClicked: vm.pressOtherWays()
        }

        Flow {
            objectName: "boundProviderChips"
            Layout.fillWidth: true
            visible: vm.boundProviderLabels.length > 0
            spacing: 8
            Repeater {
                model: vm.boundProviderLabels
                delegate: Rectangle {
                    required property string modelData
                    implicitWidth: chipRow.implicitWidth + 20
                    implicitHeight: 32
                    radius: 16
                    color: Theme.secondaryContainer
                    RowLayout {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon { name: "check_circle"; size: 16; color: Theme.onSecondaryContainer }
                        Label { text: modelData; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSecondaryContainer }
                    }
                }
            }
        }

        ProviderButton {
            objectName: "huaweiQuickButton"
            visible: vm.huaweiQuickButtonVisible
            outlined: false
            text: vm.busy ? "登录中..." : "华为账号一键登录"
            iconName: "shield"
            enabled: !vm.busy
            onClicked: vm.pressHuaweiQuick()
        }

        ProviderButton {
            objectName: "vendorButton"
            visible: vm.vendorButtonVisible
            outlined: false
            text: vm.vendorButtonText
            iconName: "account_circle"
            enabled: !vm.busy
            onClicked: vm.pressVendor()
        }

        ProviderButton {
            objectName: "appleButton"
            visible: vm.appleButtonVisible
            text: vm.appleButtonText
            iconName: "phone_iphone"
            enabled: !vm.busy
            onClicked: vm.pressApple()
        }

        ProviderButton {
            objectName: "wechatButton"
            visible: vm.wechatButtonVisible
            text: vm.wechatButtonText
            iconName: "chat"
            enabled: !vm.busy
            onClicked: vm.pressWechat()
        }
    }
}
