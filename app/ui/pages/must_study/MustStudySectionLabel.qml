import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A small icon and a bold 12 pt word in the given colour, the accent when none.
RowLayout {
    id: label
    property string iconName: "auto_awesome"
    property string text
    property var textColor
    readonly property color resolvedColor: textColor !== undefined ? textColor : Theme.mustStudy.accentInk
    spacing: 4
    Icon {
        name: label.iconName
        size: 16
        color: label.resolvedColor
    }
    Label {
        text: label.text
        font.pixelSize: Theme.fontSizeSubtitle
        font.bold: true
        color: label.resolvedColor
    }
}
