import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Tie a phone number to the account: a guest binds number and password, a
// member verifies a number by SMS code and sets a password.
Item {
    id: page
    objectName: "bindPhonePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    BindPhonePageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
    }

    Spinner {
        anchors.centerIn: parent
        running: vm.mode === "loading"
    }

    ScrollColumn {
        visible: vm.mode !== "loading"
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: 460
        topPadding: 28
        spacing: 14

        AppLogo { size: 88; Layout.alignment: Qt.AlignHCenter }
        Label {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            text: vm.intro
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
        FormTextField {
            Layout.fillWidth: true
            label: "手机号"
            iconName: "phone_iphone"
            placeholderText: "请输入手机号"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: vm.phone
            errorText: vm.phoneError
            onEdited: (text) => vm.phone = text
            onAccepted: (vm.mode === "member" ? codeField : passwordField).input.forceActiveFocus()
        }
        FormTextField {
            id: codeField
            visible: vm.mode === "member"
            Layout.fillWidth: true
            label: "验证码"
            iconName: "sms"
            placeholderText: "请输入短信验证码"
            inputMethodHints: Qt.ImhDigitsOnly
            text: vm.code
            errorText: vm.codeError
            onEdited: (text) => vm.code = text
            onAccepted: passwordField.input.forceActiveFocus()

            TextButton {
                objectName: "codeButton"
                enabled: vm.codeButtonEnabled
                busy: vm.sendingCode
                text: vm.codeButtonText
                onClicked: vm.sendCode()
            }
        }
        FormTextField {
            id: passwordField
            Layout.fillWidth: true
            label: "登录密码"
            iconName: "lock_outline"
            placeholderText: "请设置至少6位密码"
            password: true
            text: vm.password
            errorText: vm.passwordError
            onEdited: (text) => vm.password = text
            onAccepted: confirmField.input.forceActiveFocus()
        }
        FormTextField {
            id: confirmField
            Layout.fillWidth: true
            label: "确认密码"
            iconName: "lock"
            placeholderText: "请再次输入密码"
            password: true
            text: vm.confirmation
            errorText: vm.confirmationError
            onEdited: (text) => vm.confirmation = text
            onAccepted: vm.submit()
        }
        SubmitButton {
            objectName: "submitButton"
            Layout.topMargin: Theme.spacingSmall
            text: vm.submitText
            busy: vm.submitting
            onClicked: vm.submit()
        }
    }
}
