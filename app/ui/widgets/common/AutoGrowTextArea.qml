import QtQuick
import QtQuick.Controls
import Pellbrook

// A box for plain text that grows with what is typed from `minLines` to
// `maxLines` high, then scrolls. Its frame shows the focus ring colour while
// it has the focus. Enter starts a new line; Ctrl+Enter raises `sendPressed`;
// Tab and Shift+Tab move the focus on instead of typing a tab. `field` is the
// text area itself (its objectName names it for tests and tools).
Rectangle {
    id: box
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias font: field.font
    property alias fieldName: field.objectName
    property string accessibleName: placeholderText
    property int minLines: 1
    property int maxLines: 3
    // The room above and below the text inside the frame.
    property real verticalPadding: Theme.spacingSmall
    readonly property alias field: field
    readonly property bool editing: field.activeFocus
    signal sendPressed()

    function linesHigh(lines) {
        return lines * metrics.lineSpacing + field.topPadding + field.bottomPadding + 4
    }
    function takeFocus() { field.forceActiveFocus() }

    implicitHeight: Math.min(Math.max(field.implicitHeight, linesHigh(minLines)), linesHigh(maxLines))
    radius: Theme.radiusMedium
    color: Theme.surfaceContainerLow
    border.width: field.activeFocus ? 2 : 1
    border.color: field.activeFocus ? Theme.focusRing : Theme.outline

    FontMetrics { id: metrics; font: field.font }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 2
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        TextArea {
            id: field
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            placeholderTextColor: Theme.onSurfaceVariant
            color: Theme.onSurface
            selectionColor: Theme.accent
            selectedTextColor: Theme.onAccent
            font.pixelSize: Theme.fontSizeBody
            leftPadding: Theme.spacingMedium
            rightPadding: Theme.spacingMedium
            topPadding: box.verticalPadding
            bottomPadding: box.verticalPadding
            background: null
            Accessible.name: box.accessibleName
            Keys.onPressed: (event) => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & Qt.ControlModifier)) {
                    box.sendPressed()
                    event.accepted = true
                }
            }
            Keys.onTabPressed: (event) => field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: (event) => field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        }
    }
}
