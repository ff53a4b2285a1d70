import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The licences of the libraries the app ships: the app's name, version and
// thanks, the libraries on the left and the chosen one's full text beside them
// (below them on a narrow window).
Item {
    id: page
    objectName: "openSourceLibrariesPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    readonly property alias model: vm
    readonly property bool wide: width >= 720

    OpenSourceLibrariesPageModel { id: vm }

    StandardAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: "开源库使用说明"
        showBack: true
        router: page.router
    }

    ColumnLayout {
        id: head
        anchors { top: bar.bottom; left: parent.left; right: parent.right; topMargin: Theme.spacingLarge }
        spacing: 4
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: vm.applicationName
            font.pixelSize: Theme.fontSizeHeading
            font.bold: true
            color: Theme.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: vm.applicationVersion
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurfaceVariant
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: vm.legalese
            font.pixelSize: Theme.fontSizeSmall
            color: Theme.onSurfaceVariant
        }
    }

    GridLayout {
        anchors { top: head.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.spacingLarge }
        columns: page.wide ? 2 : 1
        columnSpacing: Theme.spacingLarge
        rowSpacing: Theme.spacingMedium

        ListView {
            objectName: "libraryList"
            Layout.preferredWidth: page.wide ? 300 : -1
            Layout.fillWidth: !page.wide
            Layout.fillHeight: page.wide
            Layout.preferredHeight: page.wide ? -1 : Math.min(contentHeight, 200)
            clip: true
            model: vm.libraries
            currentIndex: vm.selectedIndex
            keyNavigationEnabled: true
            focus: true
            activeFocusOnTab: true
            onCurrentIndexChanged: vm.selectedIndex = currentIndex
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                objectName: "library-" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                onClicked: vm.selectedIndex = index
                background: Rectangle {
                    radius: Theme.radiusMedium
                    color: entry.highlighted ? Theme.secondaryContainer
                                             : entry.hovered ? Theme.surfaceContainerHigh : Theme.cardColor
                }
                contentItem: ColumnLayout {
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.name
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSizeBodyLarge
                        color: entry.highlighted ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                    Label {
                        Layout.fillWidth: true
                        text: (entry.modelData.version ? entry.modelData.version + " · " : "") + entry.modelData.licence
                        elide: Text.ElideRight
                        font.pixelSize: Theme.fontSizeCaption
                        color: entry.highlighted ? Theme.onSecondaryContainer : Theme.onSurfaceVariant
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radiusMedium
            color: Theme.cardColor
            border.width: 1
            border.color: Theme.outlineVariant

            ScrollView {
                anchors { fill: parent; margins: Theme.spacingMedium }
                clip: true
                contentWidth: availableWidth
                TextArea {
                    objectName: "licenceText"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: vm.licenceText
                    font.family: "monospace"
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.onSurface
                    background: null
                }
            }
        }
    }
}
