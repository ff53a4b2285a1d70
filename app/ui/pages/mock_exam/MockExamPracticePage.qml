import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The mock exam is not in this version yet: the page says so plainly and
// offers the way back, so a continued mock-exam attempt never ends on a blank page.
Item {
    id: page
    objectName: "mockExamPracticePage"
    property var arguments: ({})
    property AppRouter router

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "模拟考试"
        showBack: true
        router: page.router
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(parent.width - 2 * Theme.spacingXLarge, Theme.formWidth)
        spacing: Theme.spacingMedium
        Icon { Layout.alignment: Qt.AlignHCenter; name: "schedule"; size: 48; color: Theme.onSurfaceVariant }
        Label {
            objectName: "unavailableTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "模拟考试暂未开放"
            font.pixelSize: 20
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "这个版本还不能进行或继续模拟考试，您的考试记录仍保存在服务器上。"
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        FilledButton {
            objectName: "backButton"
            Layout.alignment: Qt.AlignHCenter
            text: "返回"
            focus: true
            onClicked: if (page.router) page.router.pop()
        }
    }
}
