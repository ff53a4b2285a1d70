import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The body of a page that shows questions before they are practised (an
// attempt, a group, a group of the wrong-answer book, one question): the
// page model's load (a spinner; the error with 重试), then a scrolling
// reading column with a heading card (the title, a line under it and the
// practise button; none without a heading) and the page's own rows (the
// children). `pageModel` is the page's model: status, errorText, retry().
AsyncValueView {
    id: body
    required property var pageModel
    property string heading
    property real headingPixelSize: Theme.fontSizeTitleLarge
    property int headingWeight: Font.Bold
    property string description
    property real descriptionPixelSize: Theme.fontSizeBodyLarge
    property string practiseText
    property bool canPractise: true
    // objectNames of the heading card, its line and its button (for tests and tools).
    property string headerName
    property string descriptionName
    property string practiseButtonName
    property alias listName: column.objectName
    property alias spacing: column.spacing
    default property alias rows: column.content
    // The heading card's button.
    signal practise()

    status: pageModel.status
    errorText: pageModel.errorText
    canRetry: true
    onRetry: pageModel.retry()

    content: ScrollColumn {
        id: column
        anchors.fill: parent
        spacing: Theme.spacingMedium

        AppCard {
            objectName: body.headerName
            visible: body.heading !== ""
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingMedium
                Label {
                    Layout.fillWidth: true
                    text: body.heading
                    wrapMode: Text.Wrap
                    font.pixelSize: body.headingPixelSize
                    font.weight: body.headingWeight
                    color: Theme.onSurface
                }
                Label {
                    objectName: body.descriptionName
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: body.description
                    wrapMode: Text.Wrap
                    font.pixelSize: body.descriptionPixelSize
                    color: Theme.onSurfaceVariant
                }
                FilledButton {
                    objectName: body.practiseButtonName
                    Layout.fillWidth: true
                    text: body.practiseText
                    iconName: "play_arrow"
                    enabled: body.canPractise
                    onClicked: body.practise()
                }
            }
        }
    }
}
