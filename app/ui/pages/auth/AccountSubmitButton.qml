import QtQuick
import QtQuick.Layouts
import Pellbrook

// The account forms' main button.
FilledButton {
    Layout.fillWidth: true
    implicitHeight: 48
    cornerRadius: Theme.cornerRadius
    font.pixelSize: 16
    font.bold: true
}
