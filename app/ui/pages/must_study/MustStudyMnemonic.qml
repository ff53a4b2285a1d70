import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The card's mnemonic and its easily confused point, below the quiz: shown
// once the quiz was answered, so that it never gives the answer away.
MustStudySurface {
    id: box
    objectName: "mustStudyMnemonic"
    property MustStudySessionPageModel session
    property real windowWidth: width
    fillColor: colors.goldTint
    padding: windowWidth < MustStudyLayout.compactWidth ? Theme.spacingLarge : Theme.spacingXLarge

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingSmall
        MustStudySectionLabel {
            visible: box.session.mnemonic !== ""
            iconName: "lightbulb"
            text: "记忆口诀"
            textColor: box.colors.goldInk
        }
        Label {
            objectName: "mustStudyMnemonicText"
            Layout.fillWidth: true
            visible: box.session.mnemonic !== ""
            wrapMode: Text.Wrap
            text: box.session.mnemonic
            font.pixelSize: Theme.fontSizeBodyLarge
            color: box.colors.text
        }
        Rectangle {
            Layout.fillWidth: true
            visible: box.session.hasConfusion && box.session.mnemonic !== ""
            implicitHeight: 1
            color: box.colors.border
        }
        Label {
            objectName: "mustStudyConfusionTitle"
            visible: box.session.hasConfusion
            text: box.session.confusionTitle
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.Black
            color: box.colors.redInk
        }
        Label {
            Layout.fillWidth: true
            visible: box.session.hasConfusion
            wrapMode: Text.Wrap
            text: box.session.confusionContent
            font.pixelSize: Theme.fontSizeBody
            color: box.colors.text
        }
    }
}
