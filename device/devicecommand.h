#pragma once

// Ids of the requests and decoded answers exchanged with the device.
enum DeviceCommand {
    COMMAND_VERSION = 1,
    COMMAND_PING = 2,
    COMMAND_SERIAL_NUMBER = 3,
    COMMAND_BOOT_VERSION = 4,
    COMMAND_EXTRACT_VENTILATIONS = 5,
    COMMAND_EXTRACT_VENTILATIONS_ACK = 6,
    COMMAND_EXTRACT_VENTILATIONS_END = 7,
    COMMAND_ERASE_DATA = 8,
    COMMAND_EXTRACT_PACKET_ACK = 9,
    COMMAND_SYNC_TIME = 10,
    COMMAND_UPDATE_REQUEST = 11,
    COMMAND_UPDATE_HASH = 12,
    COMMAND_UPDATE_SIGNATURE = 13,
    COMMAND_UPDATE_FIRMWARE = 15,
    COMMAND_UPDATE_EXIT = 16,
    COMMAND_DIAGNOSTIC_ON = 17,
    COMMAND_DIAGNOSTIC_OFF = 18,
};

// Optional status byte of a host frame.
enum AckType {
    ACK_NONE = 0,
    ACK_OK = 1,
    ACK_NOK = 2,
    ACK_RECEIVED = 3,
};

// Why an exchange failed.
enum CommunicationError {
    ERROR_RESPONSE_TIMEOUT = 0,
    ERROR_BAD_CRC = 1,
    ERROR_CORRUPTED_BUFFER = 2,
    ERROR_NOK_RECEIVED = 3,
};
