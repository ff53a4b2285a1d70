import QtQuick
import Pellbrook

// The accuracy ring on its grey disc: the track, then an arc from the top,
// clockwise, over `progress` × `accuracy` per cent of the circle.
Item {
    id: ring
    property real progress: 0
    property real accuracy: 0
    property color arcColor: Theme.examBandPoor
    implicitWidth: 200
    implicitHeight: 200

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.examRingDisc
    }

    Canvas {
        id: canvas
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const centre = width / 2
            const radius = width / 2 - 8
            ctx.lineWidth = 6
            ctx.strokeStyle = Theme.examRingTrack
            ctx.beginPath()
            ctx.arc(centre, centre, radius, 0, 2 * Math.PI)
            ctx.stroke()
            const sweep = ring.progress * ring.accuracy / 100 * 2 * Math.PI
            if (sweep <= 0)
                return
            ctx.lineCap = "round"
            ctx.strokeStyle = ring.arcColor
            ctx.beginPath()
            ctx.arc(centre, centre, radius, -Math.PI / 2, -Math.PI / 2 + sweep)
            ctx.stroke()
        }
    }
    onProgressChanged: canvas.requestPaint()
    onAccuracyChanged: canvas.requestPaint()
    onArcColorChanged: canvas.requestPaint()
}
