import QtQuick
import Brindock
import content

// The side menu's button, 40 % of its parent's width and centred, always in the accent colour,
// with a grey label while disabled. Every instance declares functionOnClicked(); a click calls it.
MainMenuButton {
    anchors.left: undefined
    anchors.right: undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    width: parent ? 0.4 * parent.width : 0
    height: 80
    buttonColor: Constants.secondary
    disabledTextColor: Constants.disabledLabelColor
    iconSource: Qt.resolvedUrl(iconPath)
}
