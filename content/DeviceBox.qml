import QtQuick
import Brindock

Item {
    id: deviceBox
}
