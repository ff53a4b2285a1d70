import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The must-study pages' app bar: 60 px and a 1 px divider, the back button
// "返回" (closes the page, else goes home), the title and an optional
// subtitle on one line each, the page's actions, then the window buttons. The
// whole bar drags the window; while its page is current the title bar takes
// its colours.
Item {
    id: bar
    property string title: "必背100题"
    property string subtitle
    default property alias actions: actionRow.data
    property AppRouter router            // null: the running app's
    readonly property var colors: Theme.mustStudy

    implicitWidth: parent ? parent.width : 800
    implicitHeight: 61

    DesktopWindowChromeStyle {
        backgroundColor: bar.colors.pageBackground
        foregroundColor: bar.colors.text
        buttonHoverColor: bar.colors.subtleFill
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 60
        color: bar.colors.pageBackground

        WindowDragArea { anchors.fill: parent }

        RowLayout {
            anchors { fill: parent; leftMargin: Theme.spacingSmall; rightMargin: 4 }
            spacing: Theme.spacingSmall
            MustStudyIconButton {
                id: back
                objectName: "mustStudyBack"
                readonly property bool backControl: true
                iconName: "arrow_back"
                label: "返回"
                onClicked: {
                    const r = bar.router ? bar.router : AppBarNavigation.routerOf(back)
                    if (r && r.canPop) r.pop()
                    else if (r) r.go("/home")
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: bar.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontSizeTitle
                    font.bold: true
                    color: bar.colors.text
                }
                Label {
                    objectName: "mustStudySubtitle"
                    Layout.fillWidth: true
                    visible: bar.subtitle !== ""
                    text: bar.subtitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontSizeCaption
                    color: bar.colors.secondaryInk
                }
            }
            RowLayout {
                id: actionRow
                spacing: 0
            }
            Item { implicitWidth: 8 }
            WindowControls { showInsideFrame: false }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: bar.colors.border
    }
}
