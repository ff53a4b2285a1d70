import QtQuick
import Pellbrook

// A row's icon on a plate tinted with the icon's colour.
Rectangle {
    required property var hub
    property string iconName
    property color hue: hub.accent
    implicitWidth: 34
    implicitHeight: 34
    radius: 10
    color: Theme.tinted(hue, hub.plateTint, hub.surface)

    Icon {
        anchors.centerIn: parent
        name: parent.iconName
        size: 20
        color: Theme.legibleOn(parent.hue, parent.color, 3)
    }
}
