import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "每日打卡": the day's header, the month calendar, the day's card with its
// button and shortcuts, and the learners' feed.
Item {
    id: page
    objectName: "dailyPracticePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    DailyPracticePageModel {
        id: vm
        route: page.route
        subjectId: page.arguments.subjectId || ""
        dayKey: page.arguments.dayKey || ""
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: vm.title
        showBack: true
        router: page.router
        RefreshButton { target: vm; visible: vm.hasSubject; iconColor: bar.iconColor }
    }

    Label {
        objectName: "noSubject"
        anchors.centerIn: parent
        visible: !vm.hasSubject
        text: "请先选择科目"
        font.pixelSize: Theme.fontSizeBodyLarge
        color: Theme.onSurfaceVariant
    }

    Rectangle {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: vm.hasSubject
        color: Theme.pageBackground

        Spinner {
            anchors.centerIn: parent
            running: vm.status === "loading"
            visible: running
        }

        ColumnLayout {
            objectName: "dailyError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.spacingXLarge, 420)
            visible: vm.status === "error"
            spacing: Theme.spacingMedium
            Icon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 48; color: Theme.failure }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "每日打卡加载失败"
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: vm.errorText
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurfaceVariant
            }
            FilledButton {
                objectName: "reloadButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "refresh"
                text: "重新加载"
                onClicked: vm.retry()
            }
        }

        ScrollColumn {
            id: body
            objectName: "dailyBody"
            anchors.fill: parent
            visible: vm.status === "ready"
            maxWidth: 1040
            topPadding: Theme.spacingLarge
            spacing: Theme.spacingLarge
            onContentYChanged: vm.scrolled(contentHeight - (contentY + height))

            DailyHeader { Layout.fillWidth: true; header: vm.header }
            DailyCalendar { Layout.fillWidth: true; model: vm }
            DailyThemeCard { Layout.fillWidth: true; model: vm }
            DailyFeed { Layout.fillWidth: true; model: vm }
        }
    }

    AppDialog {
        id: redoDialog
        objectName: "redoDialog"
        title: "同卷重做"
        text: "将重置今日作答进度，但题目保持不变。是否继续？"
        readonly property bool asked: vm.redoConfirmationOpen
        onAskedChanged: asked ? open() : close()
        onAccepted: vm.confirmRedo()
        onRejected: vm.cancelRedo()
        onClosed: vm.cancelRedo()
        buttons: [
            TextButton { text: "取消"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole },
            TextButton {
                objectName: "redoContinue"
                text: "继续"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        ]
    }
}
