import QtQuick
import QtQuick.Controls
import Pellbrook

// "《用户协议》 《隐私政策》": two links that wrap like text. A tap anywhere on a
// link emits open(title, url).
Flow {
    id: links
    objectName: "agreementLinksText"
    property string agreementLabel: "《用户协议》"
    property string privacyLabel: "《隐私政策》"
    property color textColor: Theme.onSurfaceVariant
    property color linkColor: Theme.accent
    property int fontPixelSize: Theme.fontSizeSmall
    signal open(string title, url url)
    spacing: 4

    function tap(label, url) {
        AgreementLinks.linkTapped(label, url)
        links.open(label, url)
    }

    Repeater {
        model: [
            { name: "agreementLink", label: links.agreementLabel, url: AgreementLinks.agreementUrl },
            { name: "gap" },
            { name: "privacyLink", label: links.privacyLabel, url: AgreementLinks.privacyUrl }
        ]
        delegate: Label {
            id: link
            required property var modelData
            readonly property bool isLink: modelData.name !== "gap"
            objectName: modelData.name
            text: isLink ? modelData.label : " "
            color: isLink ? links.linkColor : links.textColor
            font.pixelSize: links.fontPixelSize
            font.weight: isLink ? Font.DemiBold : Font.Normal
            font.underline: isLink
            leftPadding: isLink ? 2 : 0; rightPadding: isLink ? 2 : 0
            topPadding: 4; bottomPadding: 4
            Component.onCompleted: if (isLink) AgreementLinks.linkBuilt(modelData.label)
            function tap() { links.tap(modelData.label, modelData.url) }
            // By keyboard too: Tab reaches each link, Enter or Space opens it.
            activeFocusOnTab: isLink
            Accessible.role: isLink ? Accessible.Link : Accessible.StaticText
            Accessible.name: text
            Keys.onReturnPressed: link.tap()
            Keys.onEnterPressed: link.tap()
            Keys.onSpacePressed: link.tap()
            FocusRing { target: link; targetRadius: 2 }
            MouseArea {
                anchors.fill: parent
                enabled: link.isLink
                cursorShape: Qt.PointingHandCursor
                onClicked: link.tap()
            }
        }
    }
}
