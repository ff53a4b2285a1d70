import QtQuick
import QtQuick.Layouts

// The hairline between the rows of a hub card.
Rectangle {
    required property var hub
    Layout.fillWidth: true
    implicitHeight: 1
    color: hub.border
}
