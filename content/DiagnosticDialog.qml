import QtQuick
import QtQuick.Controls

Item {
    id: diagnosticDialogItem

    function open() {
    }
}
