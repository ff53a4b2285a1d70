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
        router: page.router
        route: page.route
        onSnackBar: (text, durationMs) => AppMessenger.show(text, durationMs)
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    AuthAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "注册"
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

            AuthTextField {
                objectName: "nicknameField"
                Layout.fillWidth: true
                label: "昵称"
                hint: "请输入昵称"
                icon: "person"
                value: vm.nickname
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
                CheckBox {
                    objectName: "agreementBox"
                    checked: vm.agreed
                    onToggled: vm.agreed = checked
                }
                Label { text: "请阅读并同意"; font.pixelSize: 13; color: Theme.onSurfaceVariant }
                Label {
                    text: "《用户协议》"
                    font.pixelSize: 13
                    color: Theme.primary
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: vm.openUserAgreement() }
                }
                Label { text: "和"; font.pixelSize: 13; color: Theme.onSurfaceVariant }
                Label {
                    text: "《隐私政策》"
                    font.pixelSize: 13
                    color: Theme.primary
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: vm.openPrivacyPolicy() }
                }
                Item { Layout.fillWidth: true }
            }

            AuthSubmitButton {
                objectName: "registerButton"
                Layout.fillWidth: true
                text: "立即注册"
                busy: vm.loading
                onClicked: vm.submit()
            }
        }
    }
}
