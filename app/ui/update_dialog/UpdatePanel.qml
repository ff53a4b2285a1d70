import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pellbrook

// The update card: header with the brightness toggle, a scrolling body with
// the state, version card, progress, release notes and failure details, and
// the footer buttons. Everything it shows comes from `model`.
Rectangle {
    id: panel
    objectName: "update-surface"

    required property UpdatePanelModel model
    property real maxHeight: 720
    signal closeRequested()

    // The panel's own palette, light or dark, independent of the app's theme.
    readonly property var colors: Theme.updatePanelColors(panel.model.dark)

    implicitWidth: 640
    implicitHeight: layout.implicitHeight
    height: Math.min(implicitHeight, maxHeight)
    radius: Theme.radiusDialog
    color: colors.surface
    border.color: colors.border
    border.width: 1
    clip: true

    Material.theme: model.dark ? Material.Dark : Material.Light
    Material.accent: colors.accent
    Material.primary: colors.accent
    Material.foreground: colors.text
    Material.background: colors.surface

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        // Header
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 24
            spacing: 10
            Icon { name: "system_update"; size: 22; color: panel.colors.accent }
            Label {
                text: "软件更新"
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: panel.colors.text
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "update-theme"
                iconName: panel.model.dark ? "light_mode" : "dark_mode"
                iconSize: 20
                iconColor: panel.colors.subtext
                label: panel.model.brightnessTooltip
                onClicked: panel.model.toggleBrightness()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: panel.colors.border }

        // Body
        Flickable {
            id: bodyScroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: bodyScroll.contentHeight > bodyScroll.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: body
                width: bodyScroll.width
                spacing: 14

                Item { Layout.preferredHeight: 10 }

                // Emblem
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    Rectangle {
                        anchors.fill: parent
                        radius: 32
                        color: "transparent"
                        border.width: 3
                        border.color: panel.model.emblemFailed ? panel.colors.failure : panel.colors.accent
                        Icon {
                            anchors.centerIn: parent
                            name: panel.model.emblem
                            size: 32
                            color: panel.model.emblemFailed ? panel.colors.failure : panel.colors.accent
                        }
                    }
                    Rectangle {
                        visible: panel.model.successBadge
                        width: 22; height: 22; radius: 11
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.rightMargin: -2
                        anchors.bottomMargin: -2
                        color: panel.colors.success
                        border.width: 2
                        border.color: panel.colors.surface
                        Icon { anchors.centerIn: parent; name: "check"; size: 15; color: panel.colors.onAccent }
                    }
                }

                Label {
                    objectName: "update-title"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.model.title
                    font.pixelSize: Theme.fontSizeHeading
                    font.weight: Font.DemiBold
                    color: panel.colors.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: -6
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: panel.model.subtitle
                    font.pixelSize: Theme.fontSizeBody
                    color: panel.colors.subtext
                }

                // Version card
                Rectangle {
                    id: versionCard
                    visible: panel.model.hasManifest
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: cardGrid.implicitHeight + 28
                    radius: 12
                    color: panel.colors.card
                    border.color: panel.colors.border
                    readonly property bool wide: width >= 340

                    GridLayout {
                        id: cardGrid
                        anchors.fill: parent
                        anchors.margins: 14
                        columns: versionCard.wide ? 3 : 1
                        columnSpacing: 16
                        rowSpacing: 10

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { text: panel.model.versionName; font.pixelSize: Theme.fontSizeTitle; font.weight: Font.DemiBold; color: panel.colors.text }
                            Label { text: panel.model.versionCodeText; font.pixelSize: Theme.fontSizeSmall; color: panel.colors.subtext }
                        }
                        Rectangle {
                            visible: versionCard.wide
                            Layout.fillHeight: true
                            implicitWidth: 1
                            color: panel.colors.border
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            RowLayout {
                                spacing: 6
                                Icon {
                                    size: 18
                                    name: panel.model.cardStatusKind === "done" ? "check_circle"
                                        : panel.model.cardStatusKind === "failed" ? "warning"
                                        : panel.model.cardStatusKind === "verifying" ? "verified_user" : "system_update"
                                    color: panel.model.cardStatusKind === "done" ? panel.colors.success
                                         : panel.model.cardStatusKind === "failed" ? panel.colors.failure : panel.colors.accent
                                }
                                Label { text: panel.model.cardStatusText; font.pixelSize: Theme.fontSizeBody; color: panel.colors.text }
                            }
                            Label { text: panel.model.sizeText; font.pixelSize: Theme.fontSizeSmall; color: panel.colors.subtext }
                        }
                    }
                }

                ProgressBar {
                    objectName: "update-progress"
                    visible: panel.model.showProgress
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    indeterminate: panel.model.progressIndeterminate
                    value: panel.model.progressValue
                }

                // Release notes
                ColumnLayout {
                    visible: panel.model.releaseNotes.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 6
                    Rectangle { Layout.fillWidth: true; height: 1; color: panel.colors.border }
                    Label { text: "本次更新"; font.pixelSize: Theme.fontSizeBodyLarge; font.weight: Font.DemiBold; color: panel.colors.text; Layout.topMargin: 4 }
                    Repeater {
                        model: panel.model.releaseNotes
                        RowLayout {
                            required property string modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Rectangle { width: 6; height: 6; radius: 3; color: panel.colors.accent; Layout.alignment: Qt.AlignTop; Layout.topMargin: 7 }
                            Label { text: modelData; wrapMode: Text.Wrap; Layout.fillWidth: true; font.pixelSize: Theme.fontSizeBody; color: panel.colors.text }
                        }
                    }
                }

                // Failure details, collapsed at first
                ColumnLayout {
                    id: details
                    property bool expanded: false
                    visible: panel.model.showFailureDetails
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 4
                    TextButton {
                        objectName: "update-details"
                        Layout.fillWidth: true
                        text: "失败详情"
                        iconName: details.expanded ? "expand_less" : "expand_more"
                        textColor: panel.colors.failure
                        onClicked: details.expanded = !details.expanded
                    }
                    TextEdit {
                        visible: details.expanded
                        Layout.fillWidth: true
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        text: panel.model.failureDetails
                        font.pixelSize: Theme.fontSizeSmall
                        color: panel.colors.subtext
                    }
                }

                RowLayout {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 6
                    Icon { name: "verified_user"; size: 16; color: panel.colors.subtext }
                    Label { text: "账号和学习进度将保留"; font.pixelSize: Theme.fontSizeSmall; color: panel.colors.subtext }
                }
                Item { Layout.preferredHeight: 4 }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: panel.colors.border }

        // Footer
        Flow {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.rightMargin: 20
            layoutDirection: Qt.RightToLeft
            spacing: 8

            FilledButton {
                objectName: "update-primary"
                visible: panel.model.primaryVisible
                enabled: panel.model.primaryEnabled
                fillColor: panel.colors.accent
                textColor: panel.colors.onAccent
                iconName: panel.model.primaryIcon
                text: panel.model.primaryText
                onClicked: panel.model.runPrimaryAction()
            }
            OutlinedButton {
                id: later
                objectName: "update-later"
                text: panel.model.secondaryText
                enabled: panel.model.secondaryEnabled
                textColor: panel.colors.accent
                onClicked: panel.closeRequested()
            }
        }
    }
}
