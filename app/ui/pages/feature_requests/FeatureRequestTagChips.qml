import QtQuick
import QtQuick.Controls
import Pellbrook

// A request's tags, one small chip each, wrapping onto further lines.
Flow {
    id: flow
    property var tags: []
    spacing: Theme.spacingTiny + 2
    visible: tags.length > 0
    Repeater {
        model: flow.tags
        Rectangle {
            implicitWidth: Math.max(tagText.implicitWidth + 12, 16)
            implicitHeight: 22
            width: implicitWidth
            height: implicitHeight
            radius: Theme.radiusSmall
            color: Theme.surfaceContainerHigh
            Label {
                id: tagText
                anchors.centerIn: parent
                text: modelData
                font.pixelSize: Theme.fontSizeTiny
                color: Theme.onSurfaceVariant
            }
        }
    }
}
