import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// Stands in for the main shell until it is built: the app's name, the
// subjects of the question bank (each opens its chapters) and the account.
Item {
    id: page
    objectName: "homePage"
    property AppRouter router
    readonly property string location: router ? router.location : ""
    readonly property alias model: vm

    HomePlaceholderPageModel {
        id: vm
        router: page.router
        onMessage: (text) => AppMessenger.show(text, 3000)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 48, 560)
            x: (scroller.width - width) / 2
            y: 32
            spacing: 16

            // The app's card.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: brand.implicitHeight + 48
                radius: 16
                color: Theme.surfaceContainerLow
                border.color: Theme.outlineVariant
                border.width: 1

                ColumnLayout {
                    id: brand
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 10
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 64
                        radius: 18
                        color: Theme.primaryContainer
                        Icon {
                            anchors.centerIn: parent
                            name: "school"
                            size: 36
                            color: Theme.onPrimaryContainer
                        }
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "青岚题库"
                        font.pixelSize: 26
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        text: "软考刷题 · 章节练习 · 历年真题 · 模拟考试"
                        font.pixelSize: 14
                        color: Theme.onSurfaceVariant
                    }
                    Label {
                        Layout.alignment: Qt.AlignHCenter
                        objectName: "routerLocation"
                        text: page.location
                        font.pixelSize: 12
                        color: Theme.outline
                    }
                }
            }

            // The account: sign in or register, or what a signed-in user may change.
            Rectangle {
                objectName: "accountCard"
                Layout.fillWidth: true
                implicitHeight: accountRow.implicitHeight + 32
                radius: 16
                color: Theme.surfaceContainerLow
                border.color: Theme.outlineVariant
                border.width: 1

                RowLayout {
                    id: accountRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 16 }
                    spacing: 8
                    Icon {
                        name: "account_circle"
                        size: 36
                        color: vm.signedIn ? Theme.primary : Theme.outline
                    }
                    Label {
                        Layout.fillWidth: true
                        text: vm.signedIn ? vm.userName : "未登录"
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        color: Theme.onSurface
                    }
                    FilledButton {
                        objectName: "loginButton"
                        visible: !vm.signedIn
                        text: "登录"
                        onClicked: vm.openAccountPage("/login")
                    }
                    Button {
                        objectName: "registerButton"
                        visible: !vm.signedIn
                        text: "注册"
                        flat: true
                        onClicked: vm.openAccountPage("/register")
                    }
                    Button {
                        objectName: "editProfileButton"
                        visible: vm.signedIn
                        text: "编辑资料"
                        flat: true
                        onClicked: vm.openAccountPage("/edit_profile")
                    }
                    Button {
                        objectName: "changePasswordButton"
                        visible: vm.signedIn
                        text: "修改密码"
                        flat: true
                        onClicked: vm.openAccountPage("/settings/change_password")
                    }
                    Button {
                        objectName: "signOutButton"
                        visible: vm.signedIn
                        enabled: !vm.signingOut
                        text: "退出登录"
                        flat: true
                        Material.foreground: Theme.error
                        onClicked: vm.signOut()
                    }
                }
            }

            Label {
                text: "章节练习"
                font.pixelSize: 17
                font.bold: true
                color: Theme.onSurface
                Layout.topMargin: 8
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: vm.subjectsStatus === "loading"
                visible: running
            }
            Label {
                visible: vm.subjectsStatus === "error" || vm.subjectsStatus === "empty"
                text: vm.subjectsStatus === "error" ? "题库读取失败，请重启应用后重试。" : "题库中还没有科目。"
                color: Theme.onSurfaceVariant
                font.pixelSize: 14
            }

            Repeater {
                model: vm.subjects
                delegate: ItemDelegate {
                    required property var modelData
                    objectName: "subject-" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: 56
                    background: Rectangle {
                        radius: 12
                        color: parent.hovered ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
                        border.color: Theme.outlineVariant
                        border.width: 1
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Icon { name: "menu_book"; size: 24; color: Theme.primary }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.name
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            color: Theme.onSurface
                        }
                        Icon { name: "chevron_right"; size: 24; color: Theme.outline }
                    }
                    onClicked: vm.openSubject(modelData.id)
                }
            }
        }
    }
}
