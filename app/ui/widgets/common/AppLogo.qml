import QtQuick
import Pellbrook

// The app's mark: the first character of its name on the theme colour.
Rectangle {
    id: logo
    property real size: 64
    implicitWidth: size
    implicitHeight: size
    radius: size * 0.22
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.lighter(Theme.primary, 1.25) }
        GradientStop { position: 1.0; color: Theme.primary }
    }
    Text {
        anchors.centerIn: parent
        text: "青"
        color: Theme.onPrimary
        font.pixelSize: logo.size * 0.52
        font.bold: true
    }
}
