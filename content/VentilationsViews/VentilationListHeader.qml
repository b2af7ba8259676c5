import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brindock
import content

// The column titles over the list and the select-all box.
Item {
    id: ventilationListHeader

    property bool selectAll: false

    // Called by every rebuild of the shown list.
    function uncheckSelectAll() {
        selectAllBox.checked = false
    }

    antialiasing: true

    Connections {
        target: appWindow // qmllint disable unqualified
        function onUncheckAll() {
            ventilationListHeader.uncheckSelectAll()
            ventilationList.deselectAllVentilations() // qmllint disable unqualified
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Constants.secondary
        border.width: 1
        border.color: Constants.gridColor
        antialiasing: true
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 80
            Layout.preferredWidth: 90
            Layout.maximumWidth: 100

            CheckBox {
                id: selectAllBox
                objectName: "selectAllBox"
                anchors.centerIn: parent
                checked: ventilationListHeader.selectAll
                onClicked: {
                    if (checked)
                        ventilationList.selectAllVentilations() // qmllint disable unqualified
                    else
                        ventilationList.deselectAllVentilations() // qmllint disable unqualified
                }

                FocusFrame {
                    around: selectAllBox.indicator
                    shown: selectAllBox.visualFocus
                    aroundRadius: 2
                    border.color: Constants.focusOnSecondaryColor
                }
            }
        }

        Repeater {
            model: ["Device name", "Date", "Resuscitation", "Mean Vt (mL)", "Mean freq\n(/min)", "Mode",
                "Favorite"]
            VentilationCardItem {
                required property string modelData

                textContent: modelData
                isHeader: true
            }
        }
    }
}
