import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// "视频教程": the current subject's video courses as cards, two columns from
// 900 pixels of width; a note when the subject has none.
Item {
    id: page
    objectName: "videoCenterPage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    VideoCenterPageModel {
        id: vm
        route: page.route
    }

    DesktopWindowOverlay {
        anchors.fill: parent
        titleBarBackgroundColor: Theme.appBarBackground
        titleBarForegroundColor: Theme.appBarForeground

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }

        StandardAppBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: "视频教程"
        }

        GridView {
            id: grid
            objectName: "courseGrid"
            readonly property int columns: vm.columnsFor(width)
            readonly property real gap: 16
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            anchors.margins: 20 - gap / 2
            visible: vm.courses.length > 0
            clip: true
            model: vm.courses
            cellWidth: width / columns
            cellHeight: 190 + gap
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight
                CardButton {
                    objectName: "course-" + modelData.id
                    anchors.fill: parent
                    anchors.margins: grid.gap / 2
                    Accessible.name: modelData.title
                    onClicked: vm.openCourse(modelData.id)
                    contentItem: RowLayout {
                        spacing: Theme.spacingLarge
                        Rectangle {
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: 64
                            radius: Theme.radiusMedium
                            color: Theme.primaryContainer
                            Icon {
                                anchors.centerIn: parent
                                name: "play_circle"
                                size: 36
                                color: Theme.onPrimaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Theme.spacingSmall
                            Label {
                                text: modelData.period
                                color: Theme.primary
                                font.weight: Font.Bold
                                font.pixelSize: Theme.fontSizeSmall
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.title
                                color: Theme.onSurface
                                font.pixelSize: Theme.fontSizeTitle
                                font.weight: Font.DemiBold
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.summary
                                color: Theme.onSurfaceVariant
                                font.pixelSize: Theme.fontSizeSmall
                                elide: Text.ElideRight
                            }
                        }
                        Icon {
                            name: "chevron_right"
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "videoCenterEmpty"
            anchors.centerIn: parent
            visible: vm.courses.length === 0
            spacing: Theme.spacingMedium
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "video_library"
                size: 56
                color: Theme.onSurfaceVariant
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: vm.emptyText
                color: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontSizeBodyLarge
            }
        }
    }
}
