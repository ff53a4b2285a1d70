import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pellbrook

// The home tab's entry cards: three titled sections, cards in rows of three.
ListView {
    id: list
    property HomePageModel home
    // 16 on each side and two gaps of 12 between three cards.
    readonly property int cardWidth: Math.floor((width - 56) / 3)

    clip: true
    cacheBuffer: 480
    topMargin: Theme.spacingLarge
    bottomMargin: Theme.spacingXLarge
    boundsBehavior: Flickable.DragAndOvershootBounds
    ScrollBar.vertical: ScrollBar {}
    spacing: Theme.spacingLarge
    keyNavigationEnabled: false
    activeFocusOnTab: false
    model: list.home ? list.home.sections : []

    header: Item {
        width: list.width
        height: review.visible ? review.implicitHeight + Theme.spacingLarge : 0
        HomeReviewCard {
            id: review
            x: 16
            width: parent.width - 32
            home: list.home
        }
    }

    delegate: Column {
        id: section
        required property var modelData
        required property int index
        objectName: "homeSection-" + index
        x: 16
        width: list.width - 32
        spacing: Theme.spacingMedium

        Row {
            spacing: Theme.spacingSmall
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 4
                height: 18
                radius: 2
                color: Theme.accent
            }
            Label {
                text: section.modelData.title
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                color: Theme.onSurface
            }
        }

        Flow {
            width: parent.width
            spacing: 12
            Repeater {
                model: section.modelData.cards
                delegate: CardButton {
                    id: entry
                    required property var modelData
                    objectName: "entry-" + modelData.key
                    width: list.cardWidth
                    implicitHeight: 96
                    padding: Theme.spacingMedium
                    text: modelData.title
                    Accessible.name: modelData.title
                    onClicked: list.home.activate(modelData.key)
                    contentItem: ColumnLayout {
                        spacing: 6
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 12
                            color: Theme.primaryContainer
                            Icon {
                                anchors.centerIn: parent
                                name: entry.modelData.icon
                                size: 24
                                color: Theme.onPrimaryContainer
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: entry.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                    }
                }
            }
        }
    }
}
