import QtQuick
import QtQuick.Controls
import Pellbrook

// A card: the theme's card colour and corners, a hairline edge, and padding
// around its content (size the content from `availableWidth`).
Frame {
    id: card
    padding: Theme.spacingLarge
    background: Rectangle {
        radius: Theme.radiusMedium
        color: Theme.cardColor
        border.width: 1
        border.color: Theme.outlineVariant
    }
}
