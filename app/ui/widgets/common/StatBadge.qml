import QtQuick
import QtQuick.Controls
import Pellbrook

// A small label beside a bold value on a tinted background ("进度 3/10",
// "正确率 75.0%"): the statistics of a catalogue card.
Rectangle {
    property string label
    property string value
    property color tint
    property color ink
    implicitWidth: badgeRow.implicitWidth + 14
    implicitHeight: badgeRow.implicitHeight + 6
    radius: Theme.radiusSmall
    color: tint
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value
    Row {
        id: badgeRow
        anchors.centerIn: parent
        spacing: Theme.spacingTiny
        Label { text: label; font.pixelSize: Theme.fontSizeTiny; color: ink }
        Label { text: value; font.pixelSize: Theme.fontSizeCaption; font.bold: true; color: ink }
    }
}
