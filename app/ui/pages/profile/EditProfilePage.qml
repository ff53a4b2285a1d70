import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Edit the nickname; the phone number (or the guest's device account) is shown read-only.
Item {
    id: page
    objectName: "editProfilePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    EditProfilePageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "修改用户信息"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: 460
        topPadding: Theme.spacingXXLarge

        AppCard {
            id: panel
            Layout.fillWidth: true
            padding: 28

            ColumnLayout {
                id: column
                width: panel.availableWidth
                spacing: 14

                AppLogo { size: 62; Layout.alignment: Qt.AlignHCenter }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "编辑账号资料"
                    font.pixelSize: Theme.fontSizeTitleLarge
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: Theme.spacingSmall
                    text: "保存后会刷新当前账号信息"
                    font.pixelSize: Theme.fontSizeSmall
                    color: Theme.onSurfaceVariant
                }

                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "昵称"; font.pixelSize: Theme.fontSizeBody; font.weight: Font.Medium; color: Theme.onSurface }
                    Item { Layout.fillWidth: true }
                    Label { text: "2-20位"; font.pixelSize: Theme.fontSizeCaption; color: Theme.onSurfaceVariant }
                }
                FormTextField {
                    Layout.fillWidth: true
                    Layout.topMargin: -8
                    iconName: "person_outline"
                    placeholderText: "请输入昵称"
                    text: vm.nickname
                    errorText: vm.nicknameError
                    onEdited: (text) => vm.nickname = text
                    onAccepted: vm.submit()
                }
                FormTextField {
                    Layout.fillWidth: true
                    label: vm.accountLabel
                    iconName: vm.guestAccount ? "devices" : "phone_iphone"
                    placeholderText: vm.accountHint
                    readOnly: true
                    text: vm.account
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                }
                SubmitButton {
                    objectName: "submitButton"
                    Layout.topMargin: Theme.spacingSmall
                    text: "保存修改"
                    busy: vm.submitting
                    onClicked: vm.submit()
                }
            }
        }
    }
}
