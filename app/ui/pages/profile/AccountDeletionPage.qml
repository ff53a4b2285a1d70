import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// Deletion is done by customer service: the page explains it and opens their page.
Item {
    id: page
    objectName: "accountDeletionPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router

    AccountDeletionPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "账号注销"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        topPadding: Theme.spacingXXLarge
        spacing: 18

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "warning_amber"
            size: 56
            color: Theme.failure
        }
        Label {
            Layout.fillWidth: true
            text: "删除账号后，您的所有数据将被永久删除，且无法恢复。请确认您已备份所有重要信息。"
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeSubtitle
            font.bold: true
            color: Theme.failure
        }
        Label {
            Layout.fillWidth: true
            text: "新版账号不使用密码。为避免误删，注销申请由客服人工核验处理。"
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
        SubmitButton {
            objectName: "contactButton"
            Layout.topMargin: Theme.spacingMedium
            text: "联系客服注销账号"
            fillColor: Theme.failure
            textColor: Theme.onFailure
            onClicked: vm.openCustomerService()
        }
    }
}
