import QtQuick
import Pellbrook

// Question HTML: rich-text pieces and image frames, top to bottom. `styles`
// maps tag names to CSS declarations ({ body: "font-size: " + Theme.fontSizeSubtitle + "px", p: "margin: 0" }).
Column {
    id: root
    property string html
    property var styles: ({})
    property color textColor: Theme.onSurface
    // Rebuilt pieces replace the old views instead of patching them.
    readonly property int anchorKey: pieces.revision

    QuestionHtmlModel {
        id: pieces
        html: root.html
        styles: root.styles
    }

    Repeater {
        model: pieces
        delegate: Loader {
            id: piece
            required property string kind
            required property string html
            required property string source
            required property var alt
            required property real declaredAspectRatio
            width: root.width
            sourceComponent: kind === "image" ? imagePiece : textPiece

            Component {
                id: textPiece
                Text {
                    objectName: "question-html-text"
                    width: piece.width
                    text: piece.html
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    color: root.textColor
                }
            }
            Component {
                id: imagePiece
                QuestionHtmlImage {
                    width: piece.width
                    source: piece.source
                    alt: piece.alt
                    declaredAspectRatio: piece.declaredAspectRatio
                }
            }
        }
    }
}
