import QtQuick
import Brindock

Item {
    id: infosView

    // The maker's web site, and the same site under its www host.
    readonly property string siteAddress: "https://velmora.example"
    readonly property string wwwSiteAddress: "https://www.velmora.example"

    function openLink(address) {
        Qt.openUrlExternally(Qt.url(address))
    }

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0

    Column {
        id: column

        anchors.fill: parent
        anchors.topMargin: 100
        spacing: 10

        InfosButton {
            id: faqButton
            objectName: "faqButton"

            function functionOnClicked() {
                infosView.openLink(infosView.siteAddress + "/faq-en/")
            }

            height: 80
            labelButton: "FAQ"
            iconPath: "../images/question_answer.png"
        }

        InfosButton {
            id: legalNoticeButton
            objectName: "legalNoticeButton"

            function functionOnClicked() {
                infosView.openLink(infosView.siteAddress + "/files/legal_notice")
            }

            height: 80
            labelButton: "Legal Notice"
            iconPath: "../images/security.png"
        }

        InfosButton {
            id: aboutButton
            objectName: "aboutButton"

            function functionOnClicked() {
                infosView.openLink(infosView.wwwSiteAddress + "/en/about/")
            }

            height: 80
            labelButton: "About us"
            iconPath: "../images/info.png"
        }
    }

    Text {
        id: footerText
        objectName: "footerText"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        font: Constants.font
        // Read once, at creation: a binding would call the controller again when the static
        // controller goes away at exit.
        Component.onCompleted: text = "Velmora Quorix\nVersion: " + dokManager.getDokVersion() // qmllint disable unqualified
    }
}
