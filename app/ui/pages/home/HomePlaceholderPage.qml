import QtQuick
import QtQuick.Controls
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
        onMessage: (text, failure) => AppMessenger.show(text, 3000, failure)
    }

    ScrollColumn {
        id: scroller
        anchors.fill: parent
        topPadding: Theme.spacingXXLarge

        // The app's card.
        AppCard {
            Layout.fillWidth: true
            padding: Theme.spacingXLarge

            ColumnLayout {
                id: brand
                width: parent.width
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
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "软考刷题 · 章节练习 · 历年真题 · 模拟考试"
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    objectName: "routerLocation"
                    text: page.location
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }

        // The account: sign in or register, or what a signed-in user may change.
        AppCard {
            objectName: "accountCard"
            Layout.fillWidth: true

            Flow {
                id: accountRow
                width: parent.width
                spacing: Theme.spacingSmall
                Row {
                    spacing: Theme.spacingSmall
                    // As tall as the buttons beside it, so that name and buttons share one centre line.
                    height: Math.max(40, vm.signedIn ? editProfileButton.height : loginButton.height)
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "account_circle"
                        size: 36
                        color: vm.signedIn ? Theme.accent : Theme.onSurfaceVariant
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, accountRow.width - 44)
                        text: vm.signedIn ? vm.userName : "未登录"
                        elide: Text.ElideRight
                        font.pixelSize: 16
                        color: Theme.onSurface
                    }
                }
                FilledButton {
                    id: loginButton
                    objectName: "loginButton"
                    visible: !vm.signedIn
                    text: "登录"
                    onClicked: vm.openAccountPage("/login")
                }
                TextButton {
                    objectName: "registerButton"
                    visible: !vm.signedIn
                    text: "注册"
                    onClicked: vm.openAccountPage("/register")
                }
                TextButton {
                    id: editProfileButton
                    objectName: "editProfileButton"
                    visible: vm.signedIn
                    text: "编辑资料"
                    onClicked: vm.openAccountPage("/edit_profile")
                }
                TextButton {
                    objectName: "changePasswordButton"
                    visible: vm.signedIn
                    text: "修改密码"
                    onClicked: vm.openAccountPage("/settings/change_password")
                }
                TextButton {
                    objectName: "signOutButton"
                    visible: vm.signedIn
                    enabled: !vm.signingOut
                    text: "退出登录"
                    textColor: Theme.failure
                    onClicked: vm.signOut()
                }
            }
        }

        Label {
            text: "章节练习"
            font.pixelSize: 17
            font.bold: true
            color: Theme.onSurface
            Layout.topMargin: Theme.spacingSmall
        }

        AsyncValueView {
            objectName: "subjectList"
            Layout.fillWidth: true
            status: vm.subjectsStatus
            errorText: "题库读取失败，请重启应用后重试。"
            emptyIcon: "menu_book"
            emptyTitle: "题库中还没有科目。"

            Column {
                width: parent.width
                spacing: Theme.spacingSmall
                Repeater {
                    model: vm.subjects
                    delegate: CardButton {
                        required property var modelData
                        objectName: "subject-" + modelData.id
                        width: parent.width
                        implicitHeight: 56
                        padding: Theme.spacingMedium
                        leftPadding: Theme.spacingLarge
                        text: modelData.name
                        contentItem: RowLayout {
                            spacing: Theme.spacingMedium
                            Icon { name: "menu_book"; size: 24; color: Theme.accent }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.name
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                color: Theme.onSurface
                            }
                            Icon { name: "chevron_right"; size: 24; color: Theme.onSurfaceVariant }
                        }
                        onClicked: vm.openSubject(modelData.id)
                    }
                }
            }
        }
    }
}
