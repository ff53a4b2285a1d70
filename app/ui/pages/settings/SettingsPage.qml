import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "设置": the logo, the menu card and, for a signed-in user, the confirmed
// sign-out with a layer over the page while it runs.
Item {
    id: page
    objectName: "settingsPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    SettingsPageModel {
        id: vm
        onSignOutConfirmationRequested: confirmDialog.open()
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "设置"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: Theme.spacingXLarge

        AppLogo {
            size: 72
            Layout.alignment: Qt.AlignHCenter
        }

        MenuListCard {
            objectName: "settingsMenu"
            Layout.fillWidth: true
            rows: vm.rows
            onActivated: (key) => vm.openRow(key)
        }

        FilledButton {
            objectName: "signOutButton"
            visible: vm.signedIn
            Layout.fillWidth: true
            text: vm.signingOut ? "退出中..." : "退出登录"
            fillColor: Theme.failure
            textColor: Theme.onFailure
            opacity: vm.signingOut ? 0.6 : 1
            onClicked: vm.requestSignOut()
        }
    }

    // While the sign-out runs the page takes no input.
    Rectangle {
        objectName: "signOutLayer"
        anchors.fill: parent
        visible: vm.signingOut
        color: Theme.backdrop
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
        AppCard {
            anchors.centerIn: parent
            RowLayout {
                spacing: Theme.spacingMedium
                Spinner { running: vm.signingOut; size: 32 }
                Label { text: "正在退出登录..."; font.pixelSize: Theme.fontSizeBody; color: Theme.onSurface }
            }
        }
    }

    AppDialog {
        id: confirmDialog
        objectName: "signOutDialog"
        title: "退出登录"
        text: "确定要退出登录吗？"
        buttons: [
            TextButton {
                objectName: "signOutCancel"
                text: "取消"
                onClicked: { vm.cancelSignOut(); confirmDialog.close() }
            },
            TextButton {
                objectName: "signOutConfirm"
                text: "确定"
                textColor: Theme.failure
                onClicked: { confirmDialog.close(); vm.confirmSignOut() }
            }
        ]
    }
}
