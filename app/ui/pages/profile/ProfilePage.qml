import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The "me" tab: the header band with the user (or the way in), the guest
// banner, the theme centre and the two link lists.
Item {
    id: page
    objectName: "profilePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    ProfilePageModel {
        id: vm
        onResetStageChanged: {
            if (resetStage === "loading" || resetStage === "confirm") resetDialog.open()
            else resetDialog.close()
            if (resetStage === "running" || resetStage === "restarting") resetSpinner.open()
            else resetSpinner.close()
        }
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground
        actions: [
            DesktopWindowAction {
                icon: "settings"
                tooltip: "设置"
                onTriggered: vm.openSettings()
            }
        ]

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground

            // The header band behind the top of the page.
            Rectangle {
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: 132
                color: Theme.appBarBackground
            }

            ScrollColumn {
                anchors.fill: parent
                maxWidth: vm.contentWidthFor(page.width)
                topPadding: Theme.spacingLarge

                // The user, or the way in: the avatar and the name lead on.
                AbstractButton {
                    id: header
                    objectName: "profileHeader"
                    Layout.fillWidth: true
                    implicitHeight: 84
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: vm.title
                    Keys.onReturnPressed: KeyActivation.press(header)
                    Keys.onEnterPressed: KeyActivation.press(header)
                    onClicked: vm.openHeader()
                    background: Rectangle {
                        radius: Theme.radiusMedium
                        color: Theme.withAlpha(Theme.appBarForeground, header.hovered ? 0.08 : 0)
                        FocusRing { target: header; ringColor: Theme.appBarForeground }
                    }

                    contentItem: RowLayout {
                        spacing: 16
                        Rectangle {
                            implicitWidth: 68
                            implicitHeight: 68
                            radius: 34
                            color: Theme.surfaceContainerHigh
                            border.width: 3
                            border.color: Theme.withAlpha(Theme.appBarForeground, 0.6)
                            Icon {
                                anchors.centerIn: parent
                                visible: avatar.status !== Image.Ready
                                name: "person"
                                size: 40
                                color: Theme.onSurfaceVariant
                            }
                            Image {
                                id: avatar
                                anchors.fill: parent
                                anchors.margins: 3
                                source: vm.avatarUrl
                                fillMode: Image.PreserveAspectCrop
                                visible: status === Image.Ready
                                asynchronous: true
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                objectName: "profileTitle"
                                Layout.fillWidth: true
                                text: vm.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: Theme.fontSizeHeading
                                font.bold: true
                                color: Theme.appBarForeground
                            }
                            Label {
                                visible: vm.subtitle !== ""
                                text: vm.subtitle
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.appBarForeground
                            }
                        }
                        Icon {
                            name: "chevron_right"
                            size: 26
                            color: Theme.appBarForeground
                        }
                    }
                }

                // Only for a guest session, once it has been read.
                Rectangle {
                    objectName: "guestBanner"
                    visible: vm.guestBannerShown
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: Theme.radiusMedium
                    color: Theme.secondaryContainer
                    RowLayout {
                        anchors { fill: parent; leftMargin: Theme.spacingLarge; rightMargin: Theme.spacingSmall }
                        spacing: 10
                        Icon { name: "info"; size: 22; color: Theme.onSecondaryContainer }
                        Label {
                            Layout.fillWidth: true
                            text: "当前为游客模式"
                            font.pixelSize: Theme.fontSizeBodyLarge
                            color: Theme.onSecondaryContainer
                        }
                        TextButton {
                            objectName: "guestSignIn"
                            text: "登录账号"
                            textColor: Theme.onSecondaryContainer
                            onClicked: vm.signInFromBanner()
                        }
                    }
                }

                MenuListCard {
                    objectName: "themeCentre"
                    Layout.fillWidth: true
                    rows: [{ key: "theme", title: "主题中心", icon: "palette" }]
                    onActivated: themeDialog.open()
                }

                MenuListCard {
                    objectName: "primaryLinks"
                    Layout.fillWidth: true
                    rows: [
                        { key: "reset", title: "重置数据", icon: "restart_alt",
                          tint: Theme.failureContainer, iconColor: Theme.onFailureContainer },
                        { key: "download", title: "苹果·电脑版", icon: "devices" },
                        { key: "service", title: "在线客服", icon: "support_agent",
                          tint: Theme.tertiaryContainer, iconColor: Theme.onTertiaryContainer }
                    ]
                    onActivated: (key) => {
                        if (key === "reset") vm.openResetDialog()
                        else if (key === "download") vm.openAppDownload()
                        else vm.openCustomerService()
                    }
                }

                MenuListCard {
                    objectName: "additionalLinks"
                    Layout.fillWidth: true
                    rows: [
                        { key: "certificate", title: "证书查询", icon: "verified",
                          tint: Theme.secondaryContainer, iconColor: Theme.onSecondaryContainer },
                        { key: "deletion", title: vm.accountDeletionTitle, icon: "person_remove",
                          tint: Theme.surfaceContainerHighest, iconColor: Theme.onSurfaceVariant }
                    ]
                    onActivated: (key) => key === "certificate" ? vm.openOfficialQuery() : vm.openAccountDeletion()
                }
            }
        }
    }

    ThemeSelectionDialog {
        id: themeDialog
        onChosen: (name) => vm.chooseTheme(name)
    }

    ResetDataDialog {
        id: resetDialog
        loading: vm.resetStage === "loading"
        lines: vm.resetLines
        onAccepted: vm.confirmReset()
        // Esc, a press outside or "取消": after "确定" the stage has moved on already.
        onClosed: Qt.callLater(() => vm.cancelReset())
    }

    // While the reset runs nothing else can be pressed.
    Popup {
        id: resetSpinner
        objectName: "resetSpinner"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: Theme.spacingXLarge
        Overlay.modal: Rectangle { color: Theme.backdrop }
        background: Rectangle { radius: Theme.radiusLarge; color: Theme.cardColor }
        contentItem: Spinner { running: resetSpinner.visible }
    }
}
