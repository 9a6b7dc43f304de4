// room_record.h — the placed rooms of the level generator and the reserved side records.
#pragma once

#include <cstdint>

struct RoomRecord {
  std::uint16_t x, y;  // the cell of the room's corner
  std::uint16_t width, height;
  std::uint16_t level;
  std::uint32_t roomNumber;  // the room's own index in rooms
  std::uint8_t shape;        // the stencil the room was cut from

  bool operator==(const RoomRecord&) const = default;
};

// Records kept for the world operations (auxRecords, roomExtras); nothing here reads or writes
// them, so they carry no fields of their own.
struct ReservedRecord {
  std::uint8_t bytes[8];

  bool operator==(const ReservedRecord&) const = default;
};
