import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One hosted mock exam over the whole window: the exam's web page with a
// connecting banner and a round close button, or the error view; leaving asks
// first unless the exam page lets the user go itself.
Rectangle {
    id: page
    objectName: "mockExamWebView"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    property int entryId: 0
    readonly property alias model: vm
    color: Theme.webPage

    HostedExamWebViewModel {
        id: vm
        route: page.route
        entryId: page.entryId
        window: page.Window.window
        binding: page.arguments.binding
        onLeaveDialogOpenChanged: leaveDialog.visible = vm.leaveDialogOpen
    }

    WebViewHost {
        anchors.fill: parent
        visible: vm.status !== "error"
        view: vm.webView
    }

    // Over the top of the page while it connects; clicks pass through to it.
    Rectangle {
        objectName: "mockExamConnectingBanner"
        visible: vm.status === "loading"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: Theme.webHint
        Label {
            anchors.centerIn: parent
            text: "正在连接机考…"
            color: Theme.webOnDark
            font.pixelSize: Theme.fontSizeBody
        }
    }

    ColumnLayout {
        objectName: "mockExamErrorView"
        visible: vm.status === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: Theme.spacingMedium
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "sentiment_dissatisfied"
            size: 48
            color: Theme.webErrorIcon
        }
        Label {
            Layout.fillWidth: true
            text: vm.errorText !== "" ? vm.errorText : "机考入口不可用，请返回。"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.pageErrorText
            font.pixelSize: Theme.fontSizeBodyLarge
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.spacingSmall
            TextButton {
                objectName: "mockExamReloadButton"
                text: "重新加载"
                textColor: Theme.webAccent
                onClicked: vm.retry()
            }
            TextButton {
                objectName: "mockExamBackButton"
                text: "返回应用"
                textColor: Theme.webAccent
                onClicked: vm.back()
            }
        }
    }

    IconButton {
        objectName: "mockExamCloseButton"
        readonly property bool backControl: true
        visible: vm.status !== "error"
        x: 8; y: 8
        width: 38; height: 38
        iconName: "close"
        iconSize: 20
        iconColor: Theme.webOnDark
        label: "关闭模拟机考"
        background: Rectangle {
            radius: 19
            color: Theme.webCloseButton
            border.color: Theme.webOnDarkMuted
            border.width: 1
            FocusRing { target: parent.parent; targetRadius: 19; ringColor: Theme.webCloseButton }
        }
        onClicked: vm.back()
    }

    AppDialog {
        id: leaveDialog
        objectName: "mockExamLeaveDialog"
        title: "返回应用"
        text: "未同步的答案仍需恢复页面后确认，请勿清除应用数据。"
        closePolicy: Popup.CloseOnEscape
        buttons: [
            TextButton {
                objectName: "mockExamLeaveCancel"
                text: "取消"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            },
            TextButton {
                objectName: "mockExamLeaveConfirm"
                text: "返回"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
        onAccepted: vm.answerLeaveDialog(true)
        onRejected: vm.answerLeaveDialog(false)
    }
}
