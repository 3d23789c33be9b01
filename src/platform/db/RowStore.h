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

class RowArena;

// Builds one packed row; drivers append the values of a fetched row to it. A builder made on an
// arena writes the row in place at the arena's end, where RowArena::commit stores it without a copy;
// clear() starts each row there.
class RowBuilder {
public:
    RowBuilder() = default;
    explicit RowBuilder(RowArena* arena) : arena_(arena) {}
    void clear();
    void addNull() { *reserve(1) = uint8_t(CellTag::Null); }
    void addInteger(int64_t v) {
        uint8_t* p = reserve(11);
        *p++ = uint8_t(CellTag::Integer);
        uint64_t z = (uint64_t(v) << 1) ^ uint64_t(v >> 63);
        while (z >= 0x80) {
            *p++ = uint8_t(z) | 0x80;
            z >>= 7;
        }
        *p++ = uint8_t(z);
        size_ = size_t(p - data_);
    }
    void addFloat(double v) { addFixed(CellTag::Float, v); }
    void addDateTime(double days) { addFixed(CellTag::DateTime, days); }
    void addText(const char* utf8, size_t length) { addBytes(CellTag::Text, utf8, length); }
    void addBlob(const void* data, size_t length) { addBytes(CellTag::Blob, data, length); }
    // Packs a variant as the given field type (Null stays Null).
    void addVariant(const QVariant& value, FieldType type);

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    // Room for `n` more bytes, counted as used; callers that write fewer set size_ afterwards.
    uint8_t* reserve(size_t n) {
        if (size_ + n > capacity_) grow(size_ + n);
        uint8_t* at = data_ + size_;
        size_ += n;
        return at;
    }
    void grow(size_t needed);
    void addFixed(CellTag tag, double v) {
        uint8_t* p = reserve(9);
        *p = uint8_t(tag);
        std::memcpy(p + 1, &v, 8);
    }
    void addBytes(CellTag tag, const void* data, size_t length) {
        uint8_t* p = reserve(11 + length);
        *p++ = uint8_t(tag);
        uint64_t n = length;
        while (n >= 0x80) {
            *p++ = uint8_t(n) | 0x80;
            n >>= 7;
        }
        *p++ = uint8_t(n);
        if (length) std::memcpy(p, data, length);
        size_ = size_t(p - data_) + length;
    }

    RowArena* arena_ = nullptr;
    std::unique_ptr<uint8_t[]> owned_;  // the row's bytes when the builder has no arena
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Reads the values of a packed row.
class RowReader {
public:
    static CellTag tag(const uint8_t* cell) { return CellTag(*cell); }
    // Value of the cell as the given field type; `end` is set to where the next cell starts.
    static QVariant value(const uint8_t* cell, FieldType type, const uint8_t*& end);
    static QVariant value(const uint8_t* cell, FieldType type);
    static bool isNull(const uint8_t* cell) { return *cell == uint8_t(CellTag::Null); }
    // Length of a cell in bytes.
    static size_t cellSize(const uint8_t* cell);
};

// Memory for large blocks: from 2 MB on, pages mapped for the block alone, as huge pages where the
// system offers them (a page fault per 2 MB instead of per 4 KB, which costs most under a
// hypervisor), and with `prefault` mapped in one call; smaller blocks come from the heap. Both
// throw std::bad_alloc when there is no memory.
void* allocateLarge(size_t bytes, bool prefault);
void freeLarge(void* memory, size_t bytes);

// Allocator of the tables that grow with a list (a dataset's row table).
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T), false)); }
    void deallocate(T* p, size_t n) { freeLarge(p, n * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

// Append-only arena of packed rows; a row never moves once stored.
class RowArena {
public:
    // Stores the row a builder on this arena wrote in place, `size` bytes; returns where it stands.
    const uint8_t* commit(size_t size) {
        uint8_t* at = cursor_;
        cursor_ += size;
        chunkFree_ -= size;
        used_ += size;
        return at;
    }
    void clear();
    size_t bytesUsed() const { return used_; }
    size_t bytesReserved() const { return reserved_; }

private:
    friend class RowBuilder;
    // Room for a row being written in place: `size` bytes at the cursor, in a new chunk when the
    // current one is too small, with the `kept` bytes written so far at `partial` moved there.
    uint8_t* makeRoom(const uint8_t* partial, size_t kept, size_t size);
    void addChunk(size_t size);
    // The first chunks are small and double up to kChunk, so that the many one-row lists of a
    // handler cost a small allocation each; a long list takes larger chunks whose pages are mapped
    // in one go (see allocateLarge).
    static constexpr size_t kFirstChunk = 4 * 1024;
    static constexpr size_t kChunk = 256 * 1024;
    static constexpr size_t kLargeChunk = 4 * 1024 * 1024;
    static constexpr size_t kSmallChunks = 8;
    struct Chunk {
        uint8_t* memory = nullptr;
        size_t size = 0;
        explicit Chunk(size_t size);
        Chunk(Chunk&& other) noexcept;
        Chunk& operator=(Chunk&&) = delete;
        Chunk(const Chunk&) = delete;
        ~Chunk();
    };
    std::vector<Chunk> chunks_;
    size_t chunkFree_ = 0;
    uint8_t* cursor_ = nullptr;
    size_t used_ = 0;
    size_t reserved_ = 0;
};

}  // namespace db
