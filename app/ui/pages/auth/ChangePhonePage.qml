import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Replace the signed-in user's phone number.
Item {
    id: page
    objectName: "changePhonePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    ChangePhonePageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "修改手机号"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: Theme.spacingXXLarge

        FormTextField {
            Layout.fillWidth: true
            label: "当前手机号"
            iconName: "phone_iphone"
            readOnly: true
            text: vm.currentPhone
        }
        FormTextField {
            Layout.fillWidth: true
            label: "新手机号"
            iconName: "phone_android"
            placeholderText: "请输入新的手机号"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /\d{0,11}/ }
            maximumLength: 11
            text: vm.newPhone
            errorText: vm.newPhoneError
            onEdited: (text) => vm.newPhone = text
            onAccepted: vm.submit()
        }
        Label {
            Layout.fillWidth: true
            text: "新手机号如已绑定其他账号，请退出当前账号后通过“忘记密码”找回。"
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onSurfaceVariant
        }
        SubmitButton {
            objectName: "submitButton"
            Layout.topMargin: Theme.spacingSmall
            text: "确认修改"
            busy: vm.submitting
            onClicked: vm.submit()
        }
    }
}
