import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The attempts on one chapter, knowledge point or past paper, newest first,
// with a start button pinned to the bottom.
Item {
    id: page
    objectName: "attemptListPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    AttemptListPageModel {
        id: vm
        pageName: page.pageName
        arguments: page.arguments || ({})
        router: page.router
        onSnackBar: (text) => snack.show(text)
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
    }

    // Answers the server refused: kept, and sent again on 重试.
    Rectangle {
        id: setAsideNotice
        objectName: "setAsideNotice"
        anchors { top: bar.bottom; left: parent.left; right: parent.right }
        height: visible ? 44 : 0
        visible: vm.setAsideText !== ""
        color: Theme.errorContainer
        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 8 }
            spacing: 8
            Icon { name: "cloud_off"; size: 20; color: Theme.onErrorContainer }
            Label {
                Layout.fillWidth: true
                text: vm.setAsideText
                color: Theme.onErrorContainer
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Button {
                objectName: "retryUploadsButton"
                text: "重试"
                flat: true
                Material.foreground: Theme.onErrorContainer
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                FocusRing {}
                onClicked: vm.retryUploads()
            }
        }
    }

    Item {
        id: body
        anchors { top: setAsideNotice.bottom; left: parent.left; right: parent.right; bottom: footer.top }

        BusyIndicator { anchors.centerIn: parent; running: vm.status === "loading"; visible: running }

        FriendlyErrorView {
            anchors.fill: parent
            visible: vm.status === "error"
            errorText: vm.errorText
            title: "加载失败"
            onRetry: vm.retry()
        }

        ColumnLayout {
            anchors.centerIn: parent
            visible: vm.status === "empty"
            spacing: 8
            Icon { Layout.alignment: Qt.AlignHCenter; name: vm.emptyIcon; size: 72; color: Theme.outline }
            Label { Layout.alignment: Qt.AlignHCenter; text: vm.emptyTitle; font.pixelSize: 17; color: Theme.onSurface }
            Label { Layout.alignment: Qt.AlignHCenter; text: vm.emptyHint; font.pixelSize: 13; color: Theme.onSurfaceVariant }
        }

        ListView {
            objectName: "attemptList"
            anchors.fill: parent
            anchors.margins: 12
            visible: vm.status === "ready"
            spacing: 10
            clip: true
            model: vm.attempts
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                required property var modelData
                width: ListView.view.width
                implicitHeight: Math.max(info.implicitHeight, actions.implicitHeight) + 24
                radius: 12
                color: Theme.surface
                border.color: Theme.outlineVariant

                ColumnLayout {
                    id: info
                    anchors { left: parent.left; right: actions.left; verticalCenter: parent.verticalCenter; margins: 14 }
                    spacing: 6
                    Label {
                        Layout.fillWidth: true
                        text: modelData.title
                        font.pixelSize: 15
                        font.bold: true
                        color: Theme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label { text: modelData.timeText; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                    RowLayout {
                        spacing: 4
                        Icon { name: "trending_up"; size: 16; color: Theme.primary }
                        Label { text: "进度"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                        Label { text: modelData.score; font.pixelSize: 12; font.bold: true; color: Theme.onSurface }
                    }
                }
                ColumnLayout {
                    id: actions
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 12 }
                    spacing: 4
                    FilledButton {
                        Layout.preferredWidth: 76
                        text: "继续"
                        onClicked: vm.continueAttempt(modelData.id)
                    }
                    OutlinedButton { text: "回看"; onClicked: vm.review(modelData.id) }
                    OutlinedButton { text: "删除"; onClicked: vm.askDelete(modelData.id) }
                }
            }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        implicitHeight: startButton.implicitHeight + 24
        color: Theme.surface
        FilledButton {
            id: startButton
            objectName: "startButton"
            anchors { fill: parent; margins: 12 }
            text: vm.startText
            onClicked: vm.start()
        }
    }

    component OutlinedButton: Button {
        id: outlined
        Layout.preferredWidth: 76
        contentItem: Label {
            text: outlined.text
            color: Theme.primary
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitHeight: 28
            radius: 6
            color: outlined.down ? Theme.surfaceVariant : "transparent"
            border.color: Theme.outline
        }
    }

    Connections {
        target: vm
        function onDeleteConfirmationChanged() {
            if (vm.deleteConfirmationOpen) confirm.open()
            else confirm.close()
        }
    }

    Dialog {
        id: confirm
        anchors.centerIn: parent
        modal: true
        title: "确认删除"
        // A popup takes the window's style, not the page's: the theme is set here.
        Material.theme: Theme.dark ? Material.Dark : Material.Light
        Material.accent: Theme.primary
        Material.background: Theme.surface
        Material.foreground: Theme.onSurface
        Label { text: "删除后无法找回，请谨慎使用" }
        footer: DialogButtonBox {
            Button {
                text: "取消"
                flat: true
                Material.foreground: Theme.primary
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmDeleteButton"
                text: "确定"
                flat: true
                Material.foreground: Theme.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: vm.confirmDelete()
        // Also Escape and a press outside.
        onRejected: vm.cancelDelete()
    }

    SnackBar {
        id: snack
        bottomSpacing: footer.height + 16
    }
}
