import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The sign-in page: phone number and password, links to the reset and
// register pages, and an overlay while signing in.
Item {
    id: page
    objectName: "loginPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property OtherPlatformSignInSectionModel otherPlatforms: otherPlatformSection.model
    // Either way of signing in is running: the page takes no other input.
    readonly property bool signingIn: vm.loading || otherPlatforms.loading

    LoginPageModel {
        id: vm
        arguments: page.arguments || ({})
        router: page.router
        route: page.route
        onSnackBar: (text, durationMs) => AppMessenger.show(text, durationMs)
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    AuthAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.otherPlatforms.title
        router: page.router
    }

    Flickable {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        contentWidth: width
        contentHeight: form.implicitHeight + 80
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 40
            spacing: 16

            AppLogo {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 8
                size: 54
            }

            AuthTextField {
                objectName: "phoneField"
                Layout.fillWidth: true
                hint: "请输入手机号"
                icon: "phone_iphone"
                inputHints: Qt.ImhDialableCharactersOnly
                value: vm.phone
                errorText: vm.phoneError
                visible: page.otherPlatforms.credentialsFormVisible
                enabled: !page.signingIn
                onEdited: (text) => vm.phone = text
                onAccepted: vm.login()
            }

            AuthTextField {
                objectName: "passwordField"
                Layout.fillWidth: true
                hint: "请输入密码"
                icon: "lock"
                secret: true
                value: vm.password
                errorText: vm.passwordError
                visible: page.otherPlatforms.credentialsFormVisible
                enabled: !page.signingIn
                onEdited: (text) => vm.password = text
                onAccepted: vm.login()
            }

            AuthSubmitButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "登录"
                visible: page.otherPlatforms.credentialsFormVisible
                enabled: !page.signingIn
                busy: vm.loading
                onClicked: vm.login()
            }

            RowLayout {
                Layout.fillWidth: true
                visible: page.otherPlatforms.credentialsFormVisible
                Button {
                    objectName: "forgotPasswordLink"
                    text: "忘记密码？"
                    flat: true
                    enabled: !page.signingIn
                    onClicked: vm.openForgotPassword()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "registerLink"
                    text: "立即注册"
                    flat: true
                    enabled: !page.signingIn
                    Material.foreground: Theme.primary
                    onClicked: vm.openRegister()
                }
            }

            // Sign-in with other platforms' accounts; hidden on desktop systems.
            OtherPlatformSignInSection {
                id: otherPlatformSection
                objectName: "otherPlatformSection"
                Layout.fillWidth: true
                pageLoading: vm.loading
                onMessageRequested: (text) => AppMessenger.show(text, 4000)
                onFinished: (popResult) => vm.leaveAfterSignIn(popResult)
                Component.onCompleted: model.start()
            }
        }
    }

    // While signing in: nothing under the overlay takes input.
    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: page.signingIn
        color: Qt.rgba(0, 0, 0, 0.16)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            preventStealing: true
            onWheel: (wheel) => wheel.accepted = true
        }
        Rectangle {
            anchors.centerIn: parent
            width: 220
            height: overlayColumn.implicitHeight + 40
            radius: 16
            color: Theme.surface
            ColumnLayout {
                id: overlayColumn
                anchors.centerIn: parent
                spacing: 14
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: page.signingIn }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: page.otherPlatforms.loading ? page.otherPlatforms.overlayText : vm.loadingText
                    font.pixelSize: 15
                    color: Theme.onSurface
                }
            }
        }
    }
}
