import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The modal subject chooser. Whoever opens it sets `model` (a
// SubjectSelectionDialogModel) and shows `model.showMessage` as a snack bar.
Popup {
    id: dialog

    property var model: null
    readonly property color primary: Material.primary
    readonly property bool dark: Material.theme === Material.Dark

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    height: Math.min(600, implicitHeight)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 16
        color: dialog.dark ? "#1E1E1E" : "white"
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
            radius: 16
            color: dialog.primary
            // Square lower corners: only the dialog's top is rounded.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 16
                color: dialog.primary
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                spacing: 8
                Label {
                    text: "school"
                    font.family: "Material Icons"
                    font.pixelSize: 24
                    color: "white"
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.model ? dialog.model.title : "选择科目"
                    font.pixelSize: 18
                    font.bold: true
                    color: "white"
                }
                ToolButton {
                    text: "close"
                    font.family: "Material Icons"
                    font.pixelSize: 22
                    font.capitalization: Font.MixedCase  // an icon ligature, not a word
                    Material.foreground: "white"
                    onClicked: dialog.model ? dialog.model.close() : dialog.close()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: dialog.model && !dialog.model.loading && !dialog.model.failed
                            ? Math.min(list.contentHeight, 544) : 160

            BusyIndicator {
                anchors.centerIn: parent
                running: visible
                visible: dialog.model !== null && dialog.model.loading
            }
            Label {
                anchors.centerIn: parent
                visible: dialog.model !== null && dialog.model.failed
                text: "加载失败"
                color: "grey"
            }
            ListView {
                id: list
                anchors.fill: parent
                clip: true
                visible: dialog.model !== null && !dialog.model.loading && !dialog.model.failed
                model: dialog.model ? dialog.model.subjects : []
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: modelData.journeyClosedText === "" ? 56 : 68
                    padding: 0
                    onClicked: dialog.model.select(index)

                    background: Rectangle {
                        color: row.modelData.current
                               ? Qt.rgba(dialog.primary.r, dialog.primary.g, dialog.primary.b, 0.10)
                               : (row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent")
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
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
                            color: row.modelData.current ? dialog.primary : "transparent"
                        }
                        Rectangle {
                            implicitWidth: Math.max(44, chip.implicitWidth + 16)
                            implicitHeight: 26
                            radius: 13
                            color: row.modelData.current ? dialog.primary
                                                         : Qt.rgba(dialog.primary.r, dialog.primary.g, dialog.primary.b, 0.12)
                            Label {
                                id: chip
                                anchors.centerIn: parent
                                text: row.modelData.abbreviation
                                font.pixelSize: 12
                                color: row.modelData.current ? "white" : dialog.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.name
                                font.pixelSize: 15
                                font.bold: row.modelData.current
                                elide: Text.ElideRight
                            }
                            Label {
                                visible: row.modelData.journeyClosedText !== ""
                                text: row.modelData.journeyClosedText
                                font.pixelSize: 12
                                color: "grey"
                            }
                        }
                        Label {
                            Layout.rightMargin: 16
                            text: "check_circle"
                            font.family: "Material Icons"
                            font.pixelSize: 22
                            color: dialog.primary
                            visible: row.modelData.current
                        }
                    }
                }
            }
        }
    }
}
