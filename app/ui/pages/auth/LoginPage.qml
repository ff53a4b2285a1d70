import QtQuick
import QtQuick.Controls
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
    readonly property bool signingIn: vm.loading || otherPlatforms.signingIn

    LoginPageModel {
        id: vm
        arguments: page.arguments || ({})
        route: page.route
    }

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.otherPlatforms.title
        showBack: page.router !== null && page.router.canPop
        router: page.router
    }

    ScrollColumn {
        id: scroller
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: 40

        AppLogo {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.spacingSmall
            size: 54
        }

        FormTextField {
            objectName: "phoneField"
            Layout.fillWidth: true
            placeholderText: "请输入手机号"
            iconName: "phone_iphone"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: vm.phone
            errorText: vm.phoneError
            visible: page.otherPlatforms.credentialsFormVisible
            enabled: !page.signingIn
            onEdited: (text) => vm.phone = text
            onAccepted: vm.login()
        }

        FormTextField {
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "请输入密码"
            iconName: "lock"
            password: true
            text: vm.password
            errorText: vm.passwordError
            visible: page.otherPlatforms.credentialsFormVisible
            enabled: !page.signingIn
            onEdited: (text) => vm.password = text
            onAccepted: vm.login()
        }

        SubmitButton {
            objectName: "loginButton"
            Layout.topMargin: Theme.spacingSmall
            text: "登录"
            visible: page.otherPlatforms.credentialsFormVisible
            enabled: !page.signingIn
            busy: vm.loading
            onClicked: vm.login()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: page.otherPlatforms.credentialsFormVisible
            TextButton {
                objectName: "forgotPasswordLink"
                text: "忘记密码？"
                textColor: Theme.onSurfaceVariant
                enabled: !page.signingIn
                onClicked: vm.openForgotPassword()
            }
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "registerLink"
                text: "立即注册"
                enabled: !page.signingIn
                onClicked: vm.openRegister()
            }
        }

        // Sign-in with other platforms' accounts; hidden on desktop systems.
        OtherPlatformSignInSection {
            id: otherPlatformSection
            objectName: "otherPlatformSection"
            Layout.fillWidth: true
            pageSigningIn: vm.loading
            onFinished: (popResult) => vm.leaveAfterSignIn(popResult)
            Component.onCompleted: model.start()
        }
    }

    // While signing in: nothing under the overlay takes input.
    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: page.signingIn
        color: Theme.withAlpha(Theme.shadow, 0.16)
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
            radius: Theme.radiusLarge
            color: Theme.cardColor
            ColumnLayout {
                id: overlayColumn
                anchors.centerIn: parent
                spacing: 14
                Spinner { Layout.alignment: Qt.AlignHCenter; running: page.signingIn }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: page.otherPlatforms.signingIn ? page.otherPlatforms.overlayText : vm.loadingText
                    font.pixelSize: Theme.fontSizeBodyLarge
                    color: Theme.onSurface
                }
            }
        }
    }
}
