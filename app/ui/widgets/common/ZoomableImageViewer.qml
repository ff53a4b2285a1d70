import QtQuick
import QtQuick.Controls
import Pellbrook

// An image fitted inside the viewer and centred, on the lowest surface colour.
// The wheel or a pinch zooms it between minimumScale and maximumScale times
// around the pointer, dragging pans it, a double click fits it again, and so
// does a new source. An image that cannot be loaded shows a broken-image icon
// over errorText.
Rectangle {
    id: viewer
    property url source
    property real minimumScale: 1
    property real maximumScale: 4
    readonly property int status: image.status
    property string errorText
    color: Theme.surfaceContainerLowest
    clip: true

    onSourceChanged: zoom.fit()
    onWidthChanged: zoom.keepInBounds()
    onHeightChanged: zoom.keepInBounds()

    QtObject {
        id: zoom
        property real factor: Math.max(1, viewer.minimumScale)
        // The image's size when fitted (factor 1).
        readonly property real fitScale: image.implicitWidth > 0 && image.implicitHeight > 0
            ? Math.min(viewer.width / image.implicitWidth, viewer.height / image.implicitHeight) : 1
        readonly property real fittedWidth: image.implicitWidth * fitScale
        readonly property real fittedHeight: image.implicitHeight * fitScale

        function fit() {
            factor = Math.max(1, viewer.minimumScale)
            flick.contentX = 0
            flick.contentY = 0
        }
        function keepInBounds() { flick.returnToBounds() }
        // Zooms to `wanted`, keeping the image point under (x, y) of the viewer in place.
        function zoomTo(wanted, x, y) {
            const next = Math.max(viewer.minimumScale, Math.min(viewer.maximumScale, wanted))
            if (next === factor) return
            const ratio = next / factor
            const pointX = flick.contentX + x
            const pointY = flick.contentY + y
            factor = next
            flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, pointX * ratio - x))
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, pointY * ratio - y))
        }
    }

    Flickable {
        id: flick
        objectName: "imageViewerFlick"
        anchors.fill: parent
        visible: image.status !== Image.Error
        contentWidth: Math.max(width, zoom.fittedWidth * zoom.factor)
        contentHeight: Math.max(height, zoom.fittedHeight * zoom.factor)
        boundsBehavior: Flickable.StopAtBounds
        interactive: zoom.factor > 1
        ScrollBar.vertical: ScrollBar { policy: zoom.factor > 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        ScrollBar.horizontal: ScrollBar { policy: zoom.factor > 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        PinchArea {
            width: flick.contentWidth
            height: flick.contentHeight
            property real startFactor: 1
            onPinchStarted: startFactor = zoom.factor
            onPinchUpdated: pinch => zoom.zoomTo(startFactor * pinch.scale,
                                                 pinch.center.x - flick.contentX, pinch.center.y - flick.contentY)

            Image {
                id: image
                objectName: "zoomableImage"
                source: viewer.source
                asynchronous: true
                cache: true
                smooth: true
                mipmap: true
                fillMode: Image.PreserveAspectFit
                width: zoom.fittedWidth * zoom.factor
                height: zoom.fittedHeight * zoom.factor
                x: (flick.contentWidth - width) / 2
                y: (flick.contentHeight - height) / 2
            }
        }
    }

    WheelHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            const steps = event.angleDelta.y / 120
            if (steps !== 0) zoom.zoomTo(zoom.factor * Math.pow(1.25, steps), event.x, event.y)
        }
    }

    TapHandler {
        onDoubleTapped: zoom.fit()
    }

    Spinner {
        anchors.centerIn: parent
        size: 36
        visible: image.status === Image.Loading
    }

    Column {
        objectName: "imageViewerError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacingLarge, 360)
        spacing: Theme.spacingMedium
        visible: image.status === Image.Error

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "broken_image"
            size: 48
            color: Theme.onSurfaceVariant
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: viewer.errorText
            color: Theme.onSurfaceVariant
        }
    }
}
