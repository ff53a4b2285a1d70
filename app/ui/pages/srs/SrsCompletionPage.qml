import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "学习完成": a trophy over what the session gave, then the way on.
Item {
    id: page
    objectName: "srsCompletionPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm
    readonly property var colors: Theme.flashCards

    SrsCompletionPageModel {
        id: vm
        counters: page.arguments
        route: page.route
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: page.colors.gradientTop }
            GradientStop { position: 1; color: page.colors.gradientBottom }
        }
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: ""
        showBack: true
        backgroundColor: page.colors.gradientTop
        foregroundColor: page.colors.onGradient
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        maxWidth: Theme.formWidth
        spacing: Theme.spacingXLarge

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 132
            implicitHeight: 132
            radius: width / 2
            color: Theme.withAlpha(page.colors.trophy, 0.15)
            Rectangle {
                anchors.centerIn: parent
                width: 96
                height: 96
                radius: width / 2
                color: Theme.withAlpha(page.colors.trophy, 0.25)
                Icon {
                    anchors.centerIn: parent
                    name: "emoji_events"
                    size: 56
                    color: page.colors.trophy
                }
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "学习完成"
            font.pixelSize: Theme.fontSizeDisplaySmall
            font.bold: true
            color: page.colors.onGradient
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: rowsColumn.implicitHeight + 2 * Theme.spacingLarge
            radius: Theme.radiusLarge
            color: page.colors.panel
            ColumnLayout {
                id: rowsColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingLarge }
                spacing: Theme.spacingMedium
                Repeater {
                    model: vm.rows
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingMedium
                        Rectangle {
                            implicitWidth: 10
                            implicitHeight: 10
                            radius: 5
                            color: page.colors.tones[modelData.tone]
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            font.pixelSize: Theme.fontSizeBodyLarge
                            color: page.colors.onPanelMuted
                        }
                        Label {
                            text: modelData.valueText
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.bold: true
                            color: page.colors.tones[modelData.tone]
                        }
                    }
                }
            }
        }
        FilledButton {
            objectName: "srsContinue"
            Layout.fillWidth: true
            text: "继续学习"
            fillColor: page.colors.action
            textColor: page.colors.onAction
            onClicked: vm.continueStudy()
        }
        OutlinedButton {
            objectName: "srsBackHome"
            Layout.fillWidth: true
            text: "返回首页"
            textColor: page.colors.onGradient
            onClicked: vm.backHome()
        }
    }
}
