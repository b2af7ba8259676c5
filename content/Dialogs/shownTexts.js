.pragma library

// A text from outside the program (a folder name, a version read from a firmware image) shown
// inside a message text: markup characters in it are shown as they are.
function asPlainText(value) {
    const text = String(value)
    if (text.indexOf("<") === -1 && text.indexOf("&") === -1)
        return text
    return "<span>" + text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") + "</span>"
}

// The version as the downgrade question shows it: up to the first character that is not
// printable ASCII, at most 32 characters (an image may pad its version with any bytes).
function printableVersion(version) {
    const text = String(version)
    let end = 0
    while (end < text.length && end < 32 && text.charCodeAt(end) >= 0x20 && text.charCodeAt(end) <= 0x7e)
        ++end
    return text.substring(0, end)
}
