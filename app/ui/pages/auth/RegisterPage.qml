import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The register page: nickname, phone number, SMS code, password twice and
// the agreement box.
Item {
    id: page
    objectName: "registerPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    RegisterPageModel {
        id: vm
        route: page.route
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "注册"
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }

    ScrollColumn {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: 28

        FormTextField {
            objectName: "nicknameField"
            Layout.fillWidth: true
            label: "昵称"
            placeholderText: "请输入昵称"
            iconName: "person"
            text: vm.nickname
            errorText: vm.nicknameError
            onEdited: (text) => vm.nickname = text
        }

        CodeFormFields {
            Layout.fillWidth: true
            vm: vm
        }

        RowLayout {
            objectName: "agreementRow"
            Layout.fillWidth: true
            spacing: 0
            AppCheckBox {
                objectName: "agreementBox"
                checked: vm.agreed
                Accessible.name: "请阅读并同意《用户协议》和《隐私政策》"
                onToggled: vm.agreed = checked
            }
            Label { text: "请阅读并同意"; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
            TextButton {
                objectName: "userAgreementLink"
                text: "《用户协议》"
                font.pixelSize: Theme.fontSizeSmall
                leftPadding: 2
                rightPadding: 2
                onClicked: vm.openUserAgreement()
            }
            Label { text: "和"; font.pixelSize: Theme.fontSizeSmall; color: Theme.onSurfaceVariant }
            TextButton {
                objectName: "privacyPolicyLink"
                text: "《隐私政策》"
                font.pixelSize: Theme.fontSizeSmall
                leftPadding: 2
                rightPadding: 2
                onClicked: vm.openPrivacyPolicy()
            }
            Item { Layout.fillWidth: true }
        }

        SubmitButton {
            objectName: "registerButton"
            text: "立即注册"
            busy: vm.loading
            onClicked: vm.submit()
        }
    }
}
