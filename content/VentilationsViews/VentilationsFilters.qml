// The delegates are made where they are declared: they reach this file's ids, which the QML
// tools then check.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brindock
import content

// The filter box above the list: four combo boxes and the favourites switch. Each control
// emits its signal whenever its text or state changes, whatever the cause.
Item {
    id: ventilationFiltersBox

    signal filterByDate(string date)
    signal filterByDevice(string device)
    signal filterByVentilationType(string ventilationType)
    signal filterByFav(bool fav)
    signal filterByDiagnostic(string blind)

    // A combo box that starts with no entry chosen, shows "All" then, and reports every change of
    // its current text once through textChosen.
    component FilterComboBox: ComboBox {
        id: filterComboBox

        property string reportedText: ""
        property bool replacingEntries: false

        signal textChosen(string text)

        // Another list makes "All" the chosen entry; an identical one changes nothing.
        function replaceEntries(entries) {
            const newModel = ["All", ...entries]
            const oldModel = model ? model : []
            if (newModel.length === oldModel.length && newModel.every((entry, i) => entry === oldModel[i]))
                return
            replacingEntries = true
            model = newModel
            currentIndex = 0
            replacingEntries = false
            reportText()
        }

        function reportText() {
            if (replacingEntries || currentText === reportedText)
                return
            reportedText = currentText
            textChosen(currentText)
        }

        width: 150
        font.pointSize: 11
        currentIndex: -1
        displayText: currentIndex < 0 ? "All" : currentText
        wheelEnabled: true
        onCurrentTextChanged: reportText()

        FocusFrame {
            around: filterComboBox.background
            shown: filterComboBox.visualFocus
            aroundRadius: 2
        }

        delegate: Component {
            ItemDelegate {
                id: entryDelegate

                required property var modelData
                required property int index

                width: filterComboBox.width
                highlighted: filterComboBox.highlightedIndex === index
                contentItem: Text {
                    text: entryDelegate.modelData
                    textFormat: Text.PlainText
                    font: filterComboBox.font
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    antialiasing: true
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined

    Connections {
        target: dokManager // qmllint disable unqualified
        function onUpdateDatesList(dates) {
            comboBoxDateFilter.replaceEntries(dates)
        }
        function onUpdateDevicesList(devices) {
            comboBoxDeviceFilter.replaceEntries(devices)
        }
        function onUpdateReinitFilters() {
            comboBoxDateFilter.currentIndex = -1
            comboBoxDeviceFilter.currentIndex = -1
            comboBoxVentilationTypeFilter.currentIndex = -1
            comboBoxVentilationDiagnosticFilter.currentIndex = -1
            switchFav.checked = false
        }
    }

    GroupBox {
        id: filtersGroup
        anchors.fill: parent
        title: "Filters"

        Row {
            id: cells
            width: filtersGroup.availableWidth
            height: filtersGroup.availableHeight

            Column {
                width: cells.width / 5
                Text {
                    text: "Date"
                    font: Constants.font
                }
                FilterComboBox {
                    id: comboBoxDateFilter
                    objectName: "comboBoxDateFilter"
                    leftPadding: 3
                    topPadding: 3
                    onTextChosen: function(text) {
                        console.log("onCurrentTextChanged : " + text)
                        ventilationFiltersBox.filterByDate(text)
                    }
                }
            }
            Column {
                width: cells.width / 5
                Text {
                    text: "Device"
                    font: Constants.font
                }
                FilterComboBox {
                    id: comboBoxDeviceFilter
                    objectName: "comboBoxDeviceFilter"
                    onTextChosen: function(text) { ventilationFiltersBox.filterByDevice(text) }
                }
            }
            Column {
                width: cells.width / 5
                Text {
                    text: "Resuscitation"
                    font: Constants.font
                }
                FilterComboBox {
                    id: comboBoxVentilationTypeFilter
                    objectName: "comboBoxVentilationTypeFilter"
                    model: ["All", "Continuous", "30:2", "NA"]
                    onTextChosen: function(text) { ventilationFiltersBox.filterByVentilationType(text) }
                }
            }
            Column {
                width: cells.width / 5
                Text {
                    text: "Mode"
                    font: Constants.font
                }
                FilterComboBox {
                    id: comboBoxVentilationDiagnosticFilter
                    objectName: "comboBoxVentilationDiagnosticFilter"
                    model: ["All", "Monitored", "Diagnostic"]
                    onTextChosen: function(text) { ventilationFiltersBox.filterByDiagnostic(text) }
                }
            }
            Item {
                width: cells.width / 5
                height: cells.height
                ColumnLayout {
                    anchors.fill: parent
                    anchors.topMargin: 25
                    Switch {
                        id: switchFav
                        objectName: "switchFav"
                        text: qsTr("Only favorites")
                        font: Constants.font
                        Material.accent: Constants.accent
                        checked: false
                        onCheckedChanged: ventilationFiltersBox.filterByFav(checked)

                        FocusFrame {
                            around: switchFav.indicator
                            shown: switchFav.visualFocus
                            aroundRadius: height / 2
                        }
                    }
                }
            }
        }
    }
}
