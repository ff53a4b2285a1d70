import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// One video course: a header card with the preview button, then each
// section's lessons; a lesson without a video shows its own icon.
Item {
    id: page
    objectName: "videoCoursePage"
    property string pageName
    property var arguments: ({})
    property AppRouter router
    property RouteLifecycle route
    readonly property alias model: vm

    VideoCoursePageModel {
        id: vm
        route: page.route
        courseId: page.arguments.courseId || ""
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
            title: vm.title
            showBack: true
        }

        ScrollColumn {
            objectName: "courseColumn"
            anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

            Rectangle {
                objectName: "courseHeader"
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight + 2 * Theme.spacingXLarge
                radius: Theme.radiusLarge
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.primary }
                    GradientStop { position: 1; color: Theme.withAlpha(Theme.primary, 0.92) }
                }
                RowLayout {
                    id: header
                    anchors { fill: parent; margins: Theme.spacingXLarge }
                    spacing: Theme.spacingLarge
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacingSmall
                        Label { text: vm.period; color: Theme.onPrimary; font.pixelSize: Theme.fontSizeSmall; opacity: 0.9 }
                        Label {
                            Layout.fillWidth: true
                            text: vm.title
                            color: Theme.onPrimary
                            font.pixelSize: Theme.fontSizeHeading
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        Label { text: vm.summary; color: Theme.onPrimary; font.pixelSize: Theme.fontSizeBody }
                    }
                    RoundButton {
                        id: previewButton
                        objectName: "previewButton"
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: "播放试听"
                        ToolTip.visible: hovered || visualFocus
                        ToolTip.text: "播放试听"
                        onClicked: vm.playPreview()
                        Keys.onReturnPressed: KeyActivation.press(previewButton)
                        background: Rectangle {
                            radius: width / 2
                            color: Theme.onPrimary
                            FocusRing { target: previewButton; targetRadius: width / 2 }
                        }
                        contentItem: Icon { name: "play_arrow"; size: 36; color: Theme.primary }
                    }
                }
            }

            Repeater {
                model: vm.sections
                delegate: ColumnLayout {
                    id: sectionItem
                    readonly property int sectionIndex: index
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingLarge
                    spacing: Theme.spacingSmall
                    Label {
                        text: modelData.title
                        color: Theme.onSurface
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.DemiBold
                    }
                    AppCard {
                        Layout.fillWidth: true
                        padding: 0
                        ColumnLayout {
                            width: parent.width
                            spacing: 0
                            Repeater {
                                model: modelData.lessons
                                delegate: ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Rectangle {
                                        Layout.fillWidth: true
                                        Layout.leftMargin: Theme.spacingLarge
                                        implicitHeight: 1
                                        visible: index > 0
                                        color: Theme.outlineVariant
                                    }
                                    ItemDelegate {
                                        id: lessonRow
                                        objectName: "lesson-" + sectionItem.sectionIndex + "-" + index
                                        Layout.fillWidth: true
                                        focusPolicy: Qt.StrongFocus
                                        Accessible.name: modelData.title
                                        onClicked: vm.playLesson(sectionItem.sectionIndex, index)
                                        Keys.onReturnPressed: KeyActivation.press(lessonRow)
                                        background: Rectangle {
                                            color: Theme.withAlpha(Theme.onSurface, lessonRow.down ? 0.10 : (lessonRow.hovered ? 0.04 : 0))
                                            FocusRing { target: lessonRow }
                                        }
                                        contentItem: RowLayout {
                                            spacing: Theme.spacingMedium
                                            Icon {
                                                name: modelData.hasVideo ? "play_circle_outline" : "hourglass_empty"
                                                color: modelData.hasVideo ? Theme.primary : Theme.onSurfaceVariant
                                            }
                                            Label {
                                                Layout.fillWidth: true
                                                text: modelData.title
                                                color: Theme.onSurface
                                                font.pixelSize: Theme.fontSizeBody
                                                wrapMode: Text.Wrap
                                                maximumLineCount: 2
                                                elide: Text.ElideRight
                                            }
                                            Icon { name: "chevron_right"; color: Theme.onSurfaceVariant }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
