import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "重置数据": a spinner while the counts load, then what would be lost and
// the choice. "确定" accepts; anything else closes it.
AppDialog {
    id: dialog
    objectName: "resetDataDialog"
    property bool loading: true
    property var lines: []

    title: "重置数据"

    contentItem: ColumnLayout {
        spacing: Theme.spacingSmall
        Spinner {
            running: dialog.loading
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            visible: !dialog.loading
            Layout.fillWidth: true
            text: "重置练题记录会导致以下数据丢失，无法找回，请谨慎使用："
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        Repeater {
            model: dialog.loading ? [] : dialog.lines
            delegate: Label {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
        }
        Label {
            visible: !dialog.loading
            Layout.topMargin: Theme.spacingTiny
            text: "注：题目、章节等数据将被保留"
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onSurfaceVariant
        }
    }

    buttons: [
        TextButton {
            objectName: "resetCancel"
            text: "取消"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        },
        TextButton {
            objectName: "resetConfirm"
            text: "确定"
            textColor: Theme.failure
            enabled: !dialog.loading
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    ]
}
