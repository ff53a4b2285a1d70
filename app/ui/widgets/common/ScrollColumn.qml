import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// A page body that scrolls: one column centred in it, at most `maxWidth`
// wide (reading content and forms stay a readable width on wide windows),
// with room above and below. Whatever the keyboard focuses inside it is
// scrolled into view.
Flickable {
    id: scroller
    property real maxWidth: Theme.readingWidth
    property real topPadding: Theme.spacingXLarge
    property real bottomPadding: Theme.spacingXXLarge
    property alias spacing: column.spacing
    default property alias content: column.data
    readonly property alias column: column

    contentWidth: width
    contentHeight: column.implicitHeight + topPadding + bottomPadding
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    // Scrolls `item` (inside the column) into view.
    function show(item) { contentY = Scrolling.contentYToShow(scroller, item, Theme.spacingXLarge) }

    ColumnLayout {
        id: column
        width: Math.min(scroller.maxWidth, scroller.width - 2 * Theme.spacingXLarge)
        x: (scroller.width - width) / 2
        y: scroller.topPadding
        spacing: Theme.spacingLarge
    }

    Connections {
        target: scroller.Window.window
        function onActiveFocusItemChanged() {
            const item = scroller.Window.window.activeFocusItem
            if (item) scroller.show(item)
        }
    }
}
