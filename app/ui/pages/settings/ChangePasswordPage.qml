import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Change the password: old and new, checked when submitted; a link to the reset.
Item {
    id: page
    objectName: "changePasswordPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    ChangePasswordPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "修改密码"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: Theme.spacingXXLarge

        AppLogo { size: 64; Layout.alignment: Qt.AlignHCenter; Layout.bottomMargin: Theme.spacingSmall }

        FormTextField {
            Layout.fillWidth: true
            label: "旧密码"
            iconName: "lock_outline"
            placeholderText: "请输入旧密码"
            password: true
            text: vm.oldPassword
            errorText: vm.oldPasswordError
            onEdited: (text) => vm.oldPassword = text
            onAccepted: newField.input.forceActiveFocus()
        }
        FormTextField {
            id: newField
            Layout.fillWidth: true
            label: "新密码(6-12)"
            iconName: "lock"
            placeholderText: "请输入新密码"
            password: true
            text: vm.newPassword
            errorText: vm.newPasswordError
            onEdited: (text) => vm.newPassword = text
            onAccepted: vm.submit()
        }
        Label {
            Layout.fillWidth: true
            text: vm.defaultPasswordHint
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onSurfaceVariant
        }
        SubmitButton {
            objectName: "submitButton"
            Layout.topMargin: Theme.spacingSmall
            text: "提交"
            busy: vm.submitting
            onClicked: vm.submit()
        }
        OutlinedButton {
            objectName: "forgotPasswordButton"
            Layout.fillWidth: true
            implicitHeight: 44
            text: "忘记密码"
            enabled: !vm.submitting
            onClicked: vm.forgotPassword()
        }
    }
}
