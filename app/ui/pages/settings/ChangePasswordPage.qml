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

    ChangePasswordPageModel {
        id: vm
        router: page.router
        onSnackBar: (text, duration) => AppMessenger.show(text, duration)
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "修改密码"
        showBack: true
        router: page.router
    }

    Flickable {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(520, page.width - 48)
            x: (page.width - width) / 2
            y: 32
            spacing: 16

            AppLogo { size: 64; Layout.alignment: Qt.AlignHCenter; Layout.bottomMargin: 8 }

            AccountField {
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
            AccountField {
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
                text: vm.defaultPasswordHint
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            AccountSubmitButton {
                objectName: "submitButton"
                Layout.topMargin: 8
                text: "提交"
                busy: vm.submitting
                onClicked: vm.submit()
            }
            Button {
                Layout.fillWidth: true
                implicitHeight: 44
                text: "忘记密码"
                flat: true
                enabled: !vm.submitting
                background: Rectangle {
                    radius: Theme.cornerRadius
                    color: "transparent"
                    border.color: Theme.primary
                    opacity: parent.enabled ? 1 : 0.4
                }
                onClicked: vm.forgotPassword()
            }
        }
    }

}
