import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One line of an invitation card: the grey label at the start, the bold
// value at the end.
RowLayout {
    property string label
    property string value
    Layout.fillWidth: true
    Label {
        text: parent.label
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurfaceVariant
    }
    Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: parent.value
        font.pixelSize: Theme.fontSizeBody
        font.bold: true
        color: Theme.onSurface
        elide: Text.ElideRight
    }
}
