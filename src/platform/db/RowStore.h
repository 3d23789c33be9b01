#pragma once

#include "platform/db/Values.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

// Rows are kept packed: per value one tag byte followed by its payload.
//   Null:     tag only
//   Integer:  zig-zag varint
//   Float:    8 bytes
//   DateTime: 8 bytes (days, see dateTimeToDays)
//   Text:     varint length + UTF-8 bytes
//   Blob:     varint length + bytes
enum class CellTag : uint8_t { Null = 0, Integer = 1, Float = 2, DateTime = 3, Text = 4, Blob = 5 };

// Builds one packed row; drivers append the values of a fetched row to it.
class RowBuilder {
public:
    void clear() { bytes_.clear(); }
    void addNull() { bytes_.push_back(uint8_t(CellTag::Null)); }
    void addInteger(int64_t v);
    void addFloat(double v) { addFixed(CellTag::Float, v); }
    void addDateTime(double days) { addFixed(CellTag::DateTime, days); }
    void addText(const char* utf8, size_t length) { addBytes(CellTag::Text, utf8, length); }
    void addBlob(const void* data, size_t length) { addBytes(CellTag::Blob, data, length); }
    // Packs a variant as the given field type (Null stays Null).
    void addVariant(const QVariant& value, FieldType type);

    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    void addFixed(CellTag tag, double v) {
        bytes_.push_back(uint8_t(tag));
        uint8_t raw[8];
        std::memcpy(raw, &v, 8);
        bytes_.insert(bytes_.end(), raw, raw + 8);
    }
    void addVarint(uint64_t v);
    void addBytes(CellTag tag, const void* data, size_t length);

    std::vector<uint8_t> bytes_;
};

// Reads the values of a packed row.
class RowReader {
public:
    // Offsets of the first `count` values of the row at `row`.
    static void offsets(const uint8_t* row, int count, std::vector<uint32_t>& out);
    static CellTag tag(const uint8_t* cell) { return CellTag(*cell); }
    // Value of the cell as the given field type.
    static QVariant value(const uint8_t* cell, FieldType type);
    static bool isNull(const uint8_t* cell) { return *cell == uint8_t(CellTag::Null); }
    // Length of a cell in bytes.
    static size_t cellSize(const uint8_t* cell);
};

// Append-only arena of packed rows; a row never moves once stored.
class RowArena {
public:
    const uint8_t* store(const uint8_t* data, size_t size);
    void clear();
    size_t bytesUsed() const { return used_; }
    size_t bytesReserved() const { return reserved_; }

private:
    static constexpr size_t kChunk = 256 * 1024;
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
    size_t chunkFree_ = 0;
    uint8_t* cursor_ = nullptr;
    size_t used_ = 0;
    size_t reserved_ = 0;
};

}  // namespace db
