import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The seven branches over a bottom tab bar; each branch keeps its own page.
Item {
    id: shell
    objectName: "mainShell"
    property AppRouter router

    MainShellModel {
        id: model
        router: shell.router
    }

    DataInitializationGate {
        anchors.fill: parent
        router: shell.router
        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: shell.router ? shell.router.currentBranch : 1

                Repeater {
                    model: 7
                    delegate: BranchView {
                        required property int index
                        branch: index
                        router: shell.router
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.outlineVariant
            }

            Rectangle {
                id: bar
                objectName: "mainShellTabBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                color: Theme.surfaceContainer

                Row {
                    anchors.centerIn: parent
                    height: parent.height
                    Repeater {
                        model: model.tabs
                        delegate: AbstractButton {
                            id: tab
                            required property var modelData
                            required property int index
                            readonly property bool selected: index === model.selectedIndex
                            objectName: "tab-" + modelData.label
                            width: 96
                            height: bar.height
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData.label
                            Accessible.selected: selected
                            Keys.onReturnPressed: KeyActivation.press(tab)
                            Keys.onEnterPressed: KeyActivation.press(tab)
                            onClicked: model.pressTab(index)
                            background: Item {
                                FocusRing { target: tab; targetRadius: Theme.radiusMedium }
                            }

                            Column {
                                anchors.centerIn: parent
                                spacing: 4
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 56; height: 28; radius: 14
                                    color: tab.selected ? Theme.secondaryContainer
                                                        : Theme.withAlpha(Theme.onSurface, tab.hovered ? 0.08 : 0)
                                    Icon {
                                        anchors.centerIn: parent
                                        name: tab.modelData.icon
                                        size: 22
                                        color: tab.selected ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                                    }
                                }
                                Label {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: tab.modelData.label
                                    font.pixelSize: Theme.fontSizeCaption
                                    font.bold: tab.selected
                                    color: tab.selected ? Theme.onSurface : Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
