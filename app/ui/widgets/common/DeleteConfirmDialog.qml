import QtQuick
import QtQuick.Controls
import Pellbrook

// The question before a row is deleted, open while `model` (a page model that
// deletes only once confirmed) waits for the answer: the confirm button
// deletes; 取消, Escape or a press outside keeps the row.
AppDialog {
    id: dialog
    property QtObject model
    property string confirmText: "确定"
    readonly property bool asked: model !== null && model.deleteConfirmationOpen

    objectName: "deleteDialog"
    title: "确认删除"
    text: "删除后无法找回，请谨慎使用"
    onAskedChanged: asked ? open() : close()
    buttons: [
        TextButton {
            text: "取消"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        },
        TextButton {
            objectName: "confirmDeleteButton"
            text: dialog.confirmText
            textColor: Theme.failure
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    ]
    onAccepted: model.confirmDelete()
    onRejected: model.cancelDelete()
}
