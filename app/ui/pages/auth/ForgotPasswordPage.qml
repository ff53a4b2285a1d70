import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The reset page: phone number, SMS code and the new password twice.
Item {
    id: page
    objectName: "forgotPasswordPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    ForgotPasswordPageModel {
        id: vm
        route: page.route
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "重置密码"
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }

    ScrollColumn {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: 28

        CodeFormFields {
            Layout.fillWidth: true
            vm: vm
            passwordLabel: "新密码"
            passwordHint: "请输入新密码"
            confirmationLabel: "确认新密码"
            confirmationHint: "请再次输入新密码"
        }

        SubmitButton {
            objectName: "resetButton"
            Layout.topMargin: Theme.spacingSmall
            text: "重置密码"
            busy: vm.loading
            onClicked: vm.submit()
        }
    }
}
