import QtQuick
import QtQuick.Controls
import Pellbrook

// A resource's screenshot over the whole window, on black: zoomable from half
// to four times its fitted size, a white close button in the top right corner.
Popup {
    id: preview
    objectName: "resourceImagePreview"
    property url source

    function show(address) {
        source = address
        open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.imageViewerBackground }

    ZoomableImageViewer {
        anchors.fill: parent
        source: preview.source
        minimumScale: 0.5
        maximumScale: 4
        errorText: "图片加载失败"
    }

    IconButton {
        objectName: "closePreview"
        anchors { top: parent.top; right: parent.right; margins: Theme.spacingLarge }
        iconName: "close"
        label: "关闭"
        iconSize: 28
        iconColor: Theme.imageViewerForeground
        onClicked: preview.close()
    }
}
