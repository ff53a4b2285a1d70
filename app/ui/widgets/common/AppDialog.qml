import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// Every dialog's shape: a card with the dialog radius over a shaded window,
// the title, the text (or other `contentItem`), and its `buttons` (TextButtons
// with a DialogButtonBox role) at the bottom right. Modal; Esc and a press
// outside close it unless `closePolicy` says otherwise. A dialog of one button
// opens with the focus (and its ring) on it, so Enter presses it.
Dialog {
    id: dialog
    property string text
    property alias buttons: buttonBox.contentData

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.spacingXLarge : 400, 440)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacingXLarge
    topPadding: Theme.spacingLarge
    bottomPadding: Theme.spacingSmall
    // A popup takes the window's style, not the page's: the theme is set here.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.background: Theme.cardColor
    Material.foreground: Theme.onSurface

    Overlay.modal: Rectangle { color: Theme.backdrop }

    onOpened: {
        if (buttonBox.count !== 1) return
        const only = buttonBox.itemAt(0)
        only.forceActiveFocus(Qt.TabFocusReason)
        only.focusReason = Qt.TabFocusReason  // also when it kept the focus from the last opening
    }

    background: Rectangle {
        radius: Theme.radiusDialog
        color: Theme.cardColor
        border.width: Theme.dark ? 1 : 0
        border.color: Theme.outlineVariant
    }

    header: Label {
        visible: dialog.title !== ""
        text: dialog.title
        topPadding: Theme.spacingXLarge
        leftPadding: Theme.spacingXLarge
        rightPadding: Theme.spacingXLarge
        font.pixelSize: Theme.fontSizeTitleLarge
        font.weight: Font.DemiBold
        color: Theme.onSurface
        wrapMode: Text.Wrap
    }

    contentItem: Label {
        text: dialog.text
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        id: buttonBox
        alignment: Qt.AlignRight
        spacing: Theme.spacingSmall
        leftPadding: Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        bottomPadding: Theme.spacingLarge
        topPadding: 0
        background: null
    }
}
