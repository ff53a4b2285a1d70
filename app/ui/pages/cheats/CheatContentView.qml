import QtQuick
import QtQuick.Controls
import Pellbrook

// An article's body: HTML when it holds a tag (links are not followed),
// else selectable Markdown; both in 16 px with a line height of 1.5 and the
// theme's spacing between blocks.
Item {
    id: root
    property string body
    property bool html: false
    implicitHeight: html ? htmlView.implicitHeight : markdownView.implicitHeight

    QuestionHtml {
        id: htmlView
        objectName: "cheatHtml"
        visible: root.html
        width: root.width
        html: root.html ? root.body : ""
        textColor: Theme.onSurface
        styles: ({
            body: "font-size: " + Theme.fontSizeSubtitle + "px; line-height: 150%; margin: 0; padding: 0",
            p: "margin: 0 0 " + Theme.spacingMedium + "px 0",
            h1: "font-size: " + Theme.fontSizeDisplaySmall + "px; font-weight: bold; margin: 0 0 " + Theme.spacingMedium + "px 0",
            h2: "font-size: " + Theme.fontSizeHeadingLarge + "px; font-weight: bold; margin: 0 0 " + Theme.spacingMedium + "px 0",
            h3: "font-size: " + Theme.fontSizeHeading + "px; font-weight: bold; margin: 0 0 " + Theme.spacingMedium + "px 0",
            li: "margin: 0 0 " + Theme.spacingTiny + "px 0"
        })
    }

    TextEdit {
        id: markdownView
        objectName: "cheatMarkdown"
        visible: !root.html
        width: root.width
        text: root.html ? "" : root.body
        textFormat: TextEdit.MarkdownText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Theme.fontSizeSubtitle
        color: Theme.onSurface
        selectionColor: Theme.primaryContainer
        selectedTextColor: Theme.onPrimaryContainer

        TextBlockSpacing {
            document: markdownView.textDocument
            spacing: Theme.spacingMedium
            lineHeightPercent: 150
            // Headline medium, headline small, title large.
            headingPixelSizes: [Theme.fontSizeDisplaySmall, Theme.fontSizeHeadingLarge, Theme.fontSizeHeading]
        }
    }
}
