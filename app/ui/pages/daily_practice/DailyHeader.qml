import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The day's banner: the day badge and title, the participation figures and
// the streak, the period the set is open.
Rectangle {
    id: banner
    objectName: "dailyHeader"
    property var header: ({})
    readonly property color ink: Theme.onPrimary

    radius: Theme.radiusLarge
    color: Theme.primary
    implicitHeight: content.implicitHeight + 2 * Theme.spacingXLarge

    ColumnLayout {
        id: content
        anchors { fill: parent; margins: Theme.spacingXLarge }
        spacing: Theme.spacingMedium

        Label {
            objectName: "headerTitle"
            Layout.fillWidth: true
            text: (banner.header.badge || "") + " " + (banner.header.title || "")
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeHeading
            font.weight: Font.DemiBold
            color: banner.ink
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingLarge
            Repeater {
                model: [
                    { icon: "groups", label: banner.header.participantsLabel || "", value: banner.header.participants || "" },
                    { icon: "today", label: banner.header.dayCountLabel || "", value: banner.header.todayCount || "" },
                    { icon: "local_fire_department", label: "连续", value: banner.header.streak || "" }
                ]
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny
                    Icon { name: modelData.icon; size: 18; color: banner.ink }
                    Label { text: modelData.label; font.pixelSize: Theme.fontSizeSmall; color: banner.ink; opacity: 0.85 }
                    Label { text: modelData.value; font.pixelSize: Theme.fontSizeBodyLarge; font.weight: Font.DemiBold; color: banner.ink }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: (banner.header.validTime || "") !== "" || (banner.header.deadline || "") !== ""
            spacing: Theme.spacingSmall
            Icon { name: "schedule"; size: 16; color: banner.ink }
            Label {
                Layout.fillWidth: true
                text: banner.header.validTime || ""
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSizeSmall
                color: banner.ink
            }
            Label { text: "·"; color: banner.ink }
            Label {
                horizontalAlignment: Text.AlignRight
                text: banner.header.deadline || ""
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSizeSmall
                color: banner.ink
            }
        }
    }
}
