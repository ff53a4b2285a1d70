import QtQuick
import QtQuick.Controls
import Pellbrook

// One picture of question HTML: a frame of the known aspect ratio across the
// width (so the text around it never jumps), then the picture, a progress
// ring, or the failure view.
Item {
    id: root
    property string source
    property var alt
    property real declaredAspectRatio: 0
    readonly property alias imageState: imageState
    objectName: "question-html-image:" + source

    implicitHeight: frame.height + 16
    height: implicitHeight

    QuestionImageState {
        id: imageState
        source: root.source
        alt: root.alt
        declaredAspectRatio: root.declaredAspectRatio
    }

    Rectangle {
        id: frame
        objectName: "question-image-frame:" + root.source
        y: 8
        width: root.width
        height: width / imageState.frameRatio
        radius: 8
        color: Theme.dark ? "#FF303030" : "#FFEEEEEE"
        layer.enabled: true

        QuestionImagePicture {
            id: picture
            objectName: "question-image-picture"
            anchors.fill: parent
            imageState: imageState
            visible: imageState.status === QuestionImageState.Ready && !broken
        }

        Spinner {
            anchors.centerIn: parent
            size: 24
            padding: 0
            running: imageState.status === QuestionImageState.Loading
        }

        Icon {
            anchors.centerIn: parent
            name: "broken_image"
            color: Theme.onSurfaceVariant
            visible: imageState.status === QuestionImageState.Ready && picture.broken
        }

        Column {
            objectName: "question-image-failure"
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 4
            visible: imageState.status === QuestionImageState.Failed
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "broken_image"
                color: Theme.onSurfaceVariant
            }
            Text {
                width: parent.width
                text: imageState.failureText
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
