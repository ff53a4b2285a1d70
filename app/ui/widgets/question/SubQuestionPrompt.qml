import QtQuick
import QtQuick.Controls
import Pellbrook

// One sub-question of a case-analysis or essay question: its heading
// ("问题 1") and its HTML, with bold text in the failure tone. The practice
// screen's answer cards and the read-only question card both show it.
Column {
    id: prompt
    property string heading
    property string html
    // The sub-question's style sheet (subQuestionStyles).
    property var styles: ({})
    property real fontMultiple: 1.0
    spacing: Theme.spacingMedium

    Row {
        spacing: Theme.spacingSmall
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "help_outline"
            size: 20 * prompt.fontMultiple
            color: Theme.accent
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: prompt.heading
            font.pixelSize: Theme.fontSizeSubtitle * prompt.fontMultiple
            font.bold: true
            color: Theme.accent
        }
    }

    QuestionHtml {
        width: parent.width
        html: prompt.html
        styles: Object.assign({}, prompt.styles, { strong: "color: " + Theme.failure })
        textColor: Theme.onSurface
    }
}
