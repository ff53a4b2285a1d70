import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "选择分类": the categories in list order, the chosen one checked; with
// `allRow`, "全部分类" first. A choice closes the sheet.
Sheet {
    id: sheet
    objectName: "resourceCategorySheet"
    property var categories: []
    property string selectedId
    property bool allRow: false
    property bool showClose: false
    signal chosen(string id, string name)

    maxWidth: Theme.readingWidth
    height: 300
    topPadding: Theme.spacingMedium

    component ChoiceRow: ItemDelegate {
        id: row
        property string rowId
        property string name
        Layout.fillWidth: true
        implicitHeight: 48
        Accessible.name: name
        contentItem: RowLayout {
            spacing: Theme.spacingMedium
            Label {
                Layout.fillWidth: true
                text: row.name
                font.pixelSize: Theme.fontSizeBodyLarge
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Icon {
                name: "check"
                size: 20
                color: Theme.accent
                visible: row.rowId === sheet.selectedId
            }
        }
        onClicked: {
            sheet.chosen(rowId, rowId === "" ? "" : name)
            sheet.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "选择分类"
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
            }
            IconButton {
                visible: sheet.showClose
                iconName: "close"
                label: "关闭"
                onClicked: sheet.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            height: 1
            color: Theme.outlineVariant
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            ColumnLayout {
                width: sheet.availableWidth
                spacing: 0
                ChoiceRow {
                    visible: sheet.allRow
                    rowId: ""
                    name: "全部分类"
                }
                Repeater {
                    model: sheet.categories
                    delegate: ChoiceRow {
                        required property var modelData
                        rowId: modelData.id
                        name: modelData.name
                    }
                }
            }
        }
    }
}
