import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// Deletion is done by customer service: the page explains it and opens their page.
Item {
    id: page
    objectName: "accountDeletionPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    AccountDeletionPageModel { id: vm; router: page.router }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "账号注销"
        showBack: true
        router: page.router
    }

    ColumnLayout {
        anchors { top: bar.bottom; topMargin: 32; horizontalCenter: parent.horizontalCenter }
        width: Math.min(520, page.width - 48)
        spacing: 18

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "warning_amber"
            size: 56
            color: "#D32F2F"
        }
        Label {
            Layout.fillWidth: true
            text: "删除账号后，您的所有数据将被永久删除，且无法恢复。请确认您已备份所有重要信息。"
            wrapMode: Text.Wrap
            font.pixelSize: 16
            font.bold: true
            color: "#D32F2F"
        }
        Label {
            Layout.fillWidth: true
            text: "新版账号不使用密码。为避免误删，注销申请由客服人工核验处理。"
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        AccountSubmitButton {
            objectName: "contactButton"
            Layout.topMargin: 12
            text: "联系客服注销账号"
            fillColor: "#D32F2F"
            onClicked: vm.openCustomerService()
        }
    }
}
