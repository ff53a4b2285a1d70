import QtQuick
import Pellbrook

// A page's dialog made from its own file only when it is first opened. A
// dialog whose file cannot be loaded (a module missing on this machine, a
// fault in it) says so in a snack bar instead of taking the app down: the
// page stays as it is, with whatever the user typed in it.
//     DialogLoader { id: picker; source: PageRegistry.moduleFile("ui/widgets/common/ImagePickerDialog.qml") }
//     Connections { target: picker.dialog; function onPicked(file) { ... } }
Item {
    id: loader
    // The dialog's file.
    property url source
    // Set on the dialog when it is made.
    property var properties: ({})
    // What the user reads when the dialog cannot be made.
    property string failureText: "窗口暂时无法打开，请稍后重试"
    // The dialog once made (null before, and after a failure).
    readonly property var dialog: holder.status === Loader.Ready ? holder.item : null
    readonly property bool failed: holder.status === Loader.Error
    signal openFailed()

    // Makes the dialog (once) and opens it; says why when it cannot.
    function open() {
        if (holder.status === Loader.Null) holder.setSource(source, properties)
        if (holder.status !== Loader.Ready || !holder.item || typeof holder.item.open !== "function") {
            AppMessenger.show(failureText, 4000, true)
            loader.openFailed()
            return false
        }
        holder.item.open()
        return true
    }

    Loader {
        id: holder
        asynchronous: false
    }
}
