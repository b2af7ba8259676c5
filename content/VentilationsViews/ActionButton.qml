import QtQuick
import QtQuick.Controls
import Brindock

Button {
    id: actionButton

    property string actionLabel: ""
    property string buttonColor: "#bacdcb"

    width: 100
    height: 40
}
