import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The home tab: the coloured header (subject chip, search, messages and the
// two statistics cards), then the entry cards in three sections.
Item {
    id: page
    objectName: "homePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    HomePageModel { id: vm }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    // Drawn straight into the window, not through a layer: a layer would add a
    // header-sized texture, a render pass and its own shader variants, and the
    // scene graph draws every frame whole either way.
    Rectangle {
        id: header
        objectName: "homeHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: headerColumn.implicitHeight + Theme.spacingLarge
        color: Theme.appBarBackground

        DesktopWindowChromeStyle {
            backgroundColor: Theme.appBarBackground
            foregroundColor: Theme.appBarForeground
        }

        ColumnLayout {
            id: headerColumn
            anchors { left: parent.left; right: parent.right; top: parent.top }
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingMedium

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                spacing: Theme.spacingSmall

                AbstractButton {
                    id: subjectChip
                    objectName: "subjectChip"
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: vm.subjectChip
                    Layout.maximumWidth: Math.max(120, header.width / 2)
                    implicitHeight: 36
                    leftPadding: Theme.spacingMedium
                    rightPadding: Theme.spacingSmall
                    Keys.onReturnPressed: KeyActivation.press(subjectChip)
                    Keys.onEnterPressed: KeyActivation.press(subjectChip)
                    onClicked: {
                        subjectDialog.active = true
                        subjectDialog.item.model = vm.newSubjectDialog()
                        subjectDialog.item.open()
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: Theme.withAlpha(Theme.appBarForeground,
                                               subjectChip.down ? 0.28 : (subjectChip.hovered ? 0.22 : 0.16))
                        FocusRing { target: subjectChip; targetRadius: subjectChip.height / 2; ringColor: Theme.appBarForeground }
                    }
                    contentItem: RowLayout {
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: vm.subjectChip
                            elide: Text.ElideRight
                            // Large text: legible on every theme's bar colour.
                            font.pixelSize: Theme.fontSizeTitleLarge
                            font.bold: true
                            color: Theme.appBarForeground
                        }
                        Icon { name: "arrow_drop_down"; size: 22; color: Theme.appBarForeground }
                    }
                }

                WindowDragArea {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                IconButton {
                    objectName: "searchButton"
                    iconName: "search"
                    label: "搜索"
                    iconColor: Theme.appBarForeground
                    onClicked: vm.openSearch()
                }
                IconButton {
                    objectName: "messagesButton"
                    iconName: "notifications"
                    label: vm.unreadBadge === "" ? "消息" : "消息，" + vm.unreadBadge + " 条未读"
                    iconColor: Theme.appBarForeground
                    onClicked: vm.openMessages()
                    Rectangle {
                        objectName: "unreadBadge"
                        visible: vm.unreadBadge !== ""
                        anchors { right: parent.right; top: parent.top; rightMargin: 2; topMargin: 4 }
                        height: 18
                        width: Math.max(height, badgeText.implicitWidth + 10)
                        radius: height / 2
                        color: Theme.failure
                        border.width: 1.5
                        border.color: Theme.appBarBackground
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: vm.unreadBadge
                            font.pixelSize: Theme.fontSizeTiny
                            font.bold: true
                            color: Theme.onFailure
                        }
                    }
                }
            }

            HomeStatsCards {
                Layout.fillWidth: true
                home: vm
            }
        }
    }

    HomeEntrySections {
        objectName: "homeSections"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        home: vm
    }

    // Built on the first press of the subject chip, then kept; named by its
    // file, so that its types are not loaded with the page.
    Loader {
        id: subjectDialog
        active: false
        source: "../../widgets/subject_selection_dialog/SubjectSelectionDialog.qml"
        onLoaded: item.parent = Overlay.overlay
    }
}
