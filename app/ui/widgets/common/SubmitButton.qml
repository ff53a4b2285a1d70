import QtQuick
import QtQuick.Layouts
import Pellbrook

// A form's submit button: full width, 52 px high, a spinner while `busy`.
FilledButton {
    Layout.fillWidth: true
    implicitHeight: 52
    font.pixelSize: Theme.fontSizeSubtitle
    font.weight: Font.DemiBold
}
