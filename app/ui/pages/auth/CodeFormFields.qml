import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The phone, SMS code, password and confirmation fields of the register and
// reset pages, over one CodeFormModel.
ColumnLayout {
    id: fields
    property QtObject vm
    property string passwordLabel: "密码"
    property string passwordHint: "请输入密码"
    property string confirmationLabel: "确认密码"
    property string confirmationHint: "请再次输入密码"

    spacing: Theme.spacingLarge

    FormTextField {
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "手机号"
        placeholderText: "请输入手机号"
        iconName: "phone_iphone"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: fields.vm.phone
        errorText: fields.vm.phoneError
        onEdited: (text) => fields.vm.phone = text
    }

    FormTextField {
        objectName: "codeField"
        Layout.fillWidth: true
        label: "验证码"
        placeholderText: "请输入验证码"
        iconName: "sms"
        inputMethodHints: Qt.ImhDigitsOnly
        text: fields.vm.code
        errorText: fields.vm.codeError
        onEdited: (text) => fields.vm.code = text

        TextButton {
            objectName: "sendCodeButton"
            text: fields.vm.codeButtonText
            enabled: fields.vm.codeButtonEnabled
            onClicked: fields.vm.sendCode()
        }
    }

    FormTextField {
        objectName: "passwordField"
        Layout.fillWidth: true
        label: fields.passwordLabel
        placeholderText: fields.passwordHint
        iconName: "lock"
        password: true
        text: fields.vm.password
        errorText: fields.vm.passwordError
        onEdited: (text) => fields.vm.password = text
    }

    FormTextField {
        objectName: "confirmationField"
        Layout.fillWidth: true
        label: fields.confirmationLabel
        placeholderText: fields.confirmationHint
        iconName: "lock_outline"
        password: true
        text: fields.vm.confirmation
        errorText: fields.vm.confirmationError
        onEdited: (text) => fields.vm.confirmation = text
    }
}
