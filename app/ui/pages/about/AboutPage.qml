import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "关于": the app's card, the version card and the menu (update check, licences).
Item {
    id: page
    objectName: "aboutPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm

    AboutPageModel {
        id: vm
        onUpdateDialogRequested: UpdateDialogRequests.show()
    }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "关于"
        showBack: true
        router: page.router
    }

    ScrollColumn {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSmall
                AppLogo { size: 72; Layout.alignment: Qt.AlignHCenter }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "青岚题库"
                    font.pixelSize: Theme.fontSizeDisplaySmall
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "专业的软考学习考试平台"
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurfaceVariant
                }
            }
        }

        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Label {
                    text: "版本信息"
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.bold: true
                    color: Theme.onSurface
                }
                Repeater {
                    model: [{ label: "当前版本", value: vm.version, name: "versionValue" },
                            { label: "构建号", value: vm.buildNumber, name: "buildValue" }]
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: modelData.label
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            objectName: modelData.name
                            text: modelData.value
                            font.family: "monospace"
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                    }
                }
            }
        }

        MenuListCard {
            objectName: "aboutMenu"
            Layout.fillWidth: true
            rows: [{ key: "update", title: "检查更新", icon: "system_update" },
                   { key: "licences", title: "开源库使用说明", icon: "description" }]
            onActivated: (key) => key === "update" ? vm.checkForUpdates() : vm.openLicences()
        }
    }
}
