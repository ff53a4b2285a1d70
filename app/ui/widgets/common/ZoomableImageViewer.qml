import QtQuick
import QtQuick.Controls
import Pellbrook

// A picture on black, fitted to the viewer, zoomed by the wheel or a pinch
// between `minimumScale` and `maximumScale` (1 is fitted), panned by a drag;
// a double click or a new `source` fits it again. While it loads a spinner
// turns; when it cannot be shown (a failed or empty `source`) an icon and
// `errorText` stand in its place.
Item {
    id: viewer
    objectName: "zoomableImageViewer"
    property url source
    property real minimumScale: 1
    property real maximumScale: 4
    readonly property int status: image.status
    property string errorText
    // The zoom now, 1 when fitted.
    readonly property real zoom: image.scale
    readonly property bool failed: image.status === Image.Error || source.toString() === ""

    function fit() {
        image.scale = 1
        image.x = 0
        image.y = 0
    }
    function zoomTo(value) {
        image.scale = Math.max(minimumScale, Math.min(maximumScale, value))
    }

    clip: true
    onSourceChanged: fit()

    Rectangle {
        anchors.fill: parent
        color: Theme.imageViewerBackground
    }

    Image {
        id: image
        objectName: "viewerImage"
        width: viewer.width
        height: viewer.height
        source: viewer.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        transformOrigin: Item.Center
        visible: !viewer.failed
    }

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => viewer.zoomTo(image.scale * Math.pow(1.2, event.angleDelta.y / 120))
    }
    PinchHandler {
        id: pinch
        target: null
        property real startScale: 1
        onActiveChanged: if (active) startScale = image.scale
        onUpdated: if (active) viewer.zoomTo(startScale * activeScale)
    }
    DragHandler {
        target: image
        enabled: !viewer.failed
    }
    TapHandler {
        onDoubleTapped: viewer.fit()
    }

    Spinner {
        anchors.centerIn: parent
        size: 36
        color: Theme.imageViewerForeground
        running: image.status === Image.Loading
        visible: running
    }

    Column {
        objectName: "viewerError"
        anchors.centerIn: parent
        spacing: Theme.spacingSmall
        visible: viewer.failed
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "broken_image"
            size: 48
            color: Theme.imageViewerForeground
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: viewer.errorText
            font.pixelSize: 15
            color: Theme.imageViewerForeground
        }
    }
}
