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
        router: page.router
        route: page.route
        onSnackBar: (text, durationMs) => AppMessenger.show(text, durationMs)
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    AuthAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "重置密码"
        router: page.router
    }

    Flickable {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentWidth: width
        contentHeight: form.implicitHeight + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 28
            spacing: 16

            CodeFormFields {
                Layout.fillWidth: true
                vm: vm
                passwordLabel: "新密码"
                passwordHint: "请输入新密码"
                confirmationLabel: "确认新密码"
                confirmationHint: "请再次输入新密码"
            }

            AuthSubmitButton {
                objectName: "resetButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "重置密码"
                busy: vm.loading
                onClicked: vm.submit()
            }
        }
    }
}
