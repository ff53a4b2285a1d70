import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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

    spacing: 16

    AuthTextField {
        objectName: "phoneField"
        Layout.fillWidth: true
        label: "手机号"
        hint: "请输入手机号"
        icon: "phone_iphone"
        inputHints: Qt.ImhDialableCharactersOnly
        value: fields.vm.phone
        errorText: fields.vm.phoneError
        onEdited: (text) => fields.vm.phone = text
    }

    AuthTextField {
        objectName: "codeField"
        Layout.fillWidth: true
        label: "验证码"
        hint: "请输入验证码"
        icon: "sms"
        inputHints: Qt.ImhDigitsOnly
        value: fields.vm.code
        errorText: fields.vm.codeError
        onEdited: (text) => fields.vm.code = text

        Button {
            objectName: "sendCodeButton"
            text: fields.vm.codeButtonText
            enabled: fields.vm.codeButtonEnabled
            flat: true
            font.pixelSize: 14
            Material.foreground: Theme.primary
            onClicked: fields.vm.sendCode()
        }
    }

    AuthTextField {
        objectName: "passwordField"
        Layout.fillWidth: true
        label: fields.passwordLabel
        hint: fields.passwordHint
        icon: "lock"
        secret: true
        value: fields.vm.password
        errorText: fields.vm.passwordError
        onEdited: (text) => fields.vm.password = text
    }

    AuthTextField {
        objectName: "confirmationField"
        Layout.fillWidth: true
        label: fields.confirmationLabel
        hint: fields.confirmationHint
        icon: "lock_outline"
        secret: true
        value: fields.vm.confirmation
        errorText: fields.vm.confirmationError
        onEdited: (text) => fields.vm.confirmation = text
    }
}
