import QtQuick
import Pellbrook

// The app's mark: the first character of its name on the accent colour.
Rectangle {
    id: logo
    property real size: 54
    implicitWidth: size
    implicitHeight: size
    radius: size * 0.24
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.lighter(Theme.accent, 1.25) }
        GradientStop { position: 1.0; color: Theme.accent }
    }
    Text {
        anchors.centerIn: parent
        text: "青"
        color: Theme.onAccent
        font.pixelSize: logo.size * 0.52
        font.bold: true
    }
}
