import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The modal subject chooser. Whoever opens it sets `model` (a
// SubjectSelectionDialogModel) and says `model.showMessage` (the home page's
// model does).
Popup {
    id: dialog

    property var model: null

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    height: Math.min(600, implicitHeight)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A popup takes the window's style, not the page's: the theme is set here.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.foreground: Theme.onSurface

    Overlay.modal: Rectangle { color: Theme.backdrop }

    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.cardColor
        clip: true
    }

    Connections {
        target: dialog.model
        function onCloseRequested() { dialog.close() }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            radius: Theme.radiusDialog
            color: Theme.appBarBackground
            // Square lower corners: only the dialog's top is rounded.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: Theme.radiusDialog
                color: Theme.appBarBackground
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                spacing: 8
                Icon {
                    name: "school"
                    size: 24
                    color: Theme.appBarForeground
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.model ? dialog.model.title : "选择科目"
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: Theme.appBarForeground
                }
                IconButton {
                    iconName: "close"
                    label: "关闭"
                    iconColor: Theme.appBarForeground
                    onClicked: dialog.model ? dialog.model.close() : dialog.close()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: dialog.model && dialog.model.status === "ready"
                            ? Math.min(list.contentHeight, 544) : 160

            AsyncValueView {
                anchors.fill: parent
                status: dialog.model ? dialog.model.status : "loading"
                errorText: "加载失败"
                ListView {
                    id: list
                    anchors.fill: parent
                    clip: true
                    model: dialog.model ? dialog.model.subjects : []
                    ScrollBar.vertical: ScrollBar {}

                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        height: modelData.journeyClosedText === "" ? 56 : 68
                        padding: 0
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.name
                        Keys.onReturnPressed: KeyActivation.press(row)
                        Keys.onEnterPressed: KeyActivation.press(row)
                        onClicked: dialog.model.select(index)

                        background: Rectangle {
                            color: row.modelData.current
                                   ? Theme.withAlpha(Theme.accent, 0.10)
                                   : Theme.withAlpha(Theme.onSurface, row.hovered ? 0.06 : 0)
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: Theme.outlineVariant
                            }
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: Theme.focusRingGap
                                radius: Theme.radiusSmall
                                color: "transparent"
                                border.width: Theme.focusRingWidth
                                border.color: Theme.focusRing
                                visible: row.visualFocus
                            }
                        }

                        contentItem: RowLayout {
                            spacing: 12
                            Rectangle {
                                Layout.fillHeight: true
                                Layout.topMargin: 10
                                Layout.bottomMargin: 10
                                implicitWidth: 4
                                radius: 2
                                color: row.modelData.current ? Theme.accent : "transparent"
                            }
                            Rectangle {
                                implicitWidth: Math.max(44, chip.implicitWidth + 16)
                                implicitHeight: 26
                                radius: 13
                                color: row.modelData.current ? Theme.accent : Theme.secondaryContainer
                                Label {
                                    id: chip
                                    anchors.centerIn: parent
                                    text: row.modelData.abbreviation
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: row.modelData.current ? Theme.onAccent : Theme.onSecondaryContainer
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.name
                                    font.pixelSize: Theme.fontSizeBodyLarge
                                    font.bold: row.modelData.current
                                    color: Theme.onSurface
                                    elide: Text.ElideRight
                                }
                                Label {
                                    visible: row.modelData.journeyClosedText !== ""
                                    text: row.modelData.journeyClosedText
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            Label {
                                Layout.rightMargin: 16
                                text: "check_circle"
                                font.family: "Material Icons"
                                font.pixelSize: Theme.fontSizeHeading
                                color: Theme.accent
                                visible: row.modelData.current
                            }
                        }
                    }
                }
            }
        }
    }
}
