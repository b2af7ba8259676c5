import QtQuick
import Brindock

Item {
    id: settingsView
}
