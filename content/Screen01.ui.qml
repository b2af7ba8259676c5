import QtQuick
import Brindock

Rectangle {
    id: screen01

    width: parent ? parent.width : Constants.width
    height: parent ? parent.height : Constants.height
    color: Constants.backgroundColor
}
