import QtQuick
import QtQuick.Controls
import Pellbrook

// The update dialog: one panel on a transparent background, 24 px from the
// window's edges. Only one is ever open (showOnce); while the service is
// installing nothing closes it.
Popup {
    id: dialog
    objectName: "updateDialog"

    property QtObject service
    // The panel is drawn in the app's theme until its own toggle is pressed.
    property bool appDark: Theme.dark
    readonly property UpdatePanelModel model: UpdatePanelModel {
        service: dialog.service
        appDark: dialog.appDark
    }

    function showOnce() {
        if (!opened) open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    margins: 24
    padding: 0
    width: Math.min(640, parent ? parent.width - 48 : 640)
    height: panel.height
    background: Item {}
    closePolicy: model.closable ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose

    onClosed: model.resetBrightness()

    UpdatePanel {
        id: panel
        width: dialog.width
        model: dialog.model
        maxHeight: dialog.parent ? dialog.parent.height - 48 : 720
        onCloseRequested: if (dialog.model.closable) dialog.close()
    }
}
