#include "platform/db/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace db {

namespace {

uint64_t readVarint(const uint8_t*& p) {
    uint64_t v = 0;
    int shift = 0;
    while (true) {
        const uint8_t b = *p++;
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
        shift += 7;
    }
}

double readDouble(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

void RowBuilder::grow(size_t needed) {
    size_t capacity = capacity_ ? capacity_ * 2 : 256;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
    if (size_) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

void RowBuilder::addVariant(const QVariant& value, FieldType type) {
    if (isNull(value)) {
        addNull();
        return;
    }
    switch (type) {
        case FieldType::Integer: addInteger(variantToInteger(value)); return;
        case FieldType::Float: addFloat(variantToFloat(value)); return;
        case FieldType::DateTime: addDateTime(dateTimeToDays(variantToDateTime(value))); return;
        case FieldType::Blob: {
            const QByteArray b = variantToBytes(value);
            addBlob(b.constData(), size_t(b.size()));
            return;
        }
        case FieldType::String:
        case FieldType::Unknown: break;
    }
    switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
            if (type == FieldType::Unknown) return addInteger(value.toLongLong());
            break;
        case QMetaType::Double:
            if (type == FieldType::Unknown) return addFloat(value.toDouble());
            break;
        case QMetaType::QDateTime:
            if (type == FieldType::Unknown) return addDateTime(dateTimeToDays(value.toDateTime()));
            break;
        case QMetaType::QByteArray:
            if (type == FieldType::Unknown) {
                const QByteArray b = value.toByteArray();
                return addBlob(b.constData(), size_t(b.size()));
            }
            break;
        default: break;
    }
    const QByteArray utf8 = variantToString(value).toUtf8();
    if (utf8.isEmpty()) return addNull();  // an empty text is Null, as in the host database
    addText(utf8.constData(), size_t(utf8.size()));
}

size_t RowReader::cellSize(const uint8_t* cell) {
    const uint8_t* p = cell + 1;
    switch (CellTag(*cell)) {
        case CellTag::Null: return 1;
        case CellTag::Integer: readVarint(p); return size_t(p - cell);
        case CellTag::Float:
        case CellTag::DateTime: return 9;
        case CellTag::Text:
        case CellTag::Blob: {
            const uint64_t n = readVarint(p);
            return size_t(p - cell) + n;
        }
    }
    return 1;
}

void RowReader::offsets(const uint8_t* row, int count, std::vector<uint32_t>& out) {
    out.resize(size_t(count));
    uint32_t at = 0;
    for (int i = 0; i < count; ++i) {
        out[size_t(i)] = at;
        at += uint32_t(cellSize(row + at));
    }
}

QVariant RowReader::value(const uint8_t* cell, FieldType type) {
    const uint8_t* p = cell + 1;
    switch (CellTag(*cell)) {
        case CellTag::Null: return QVariant();
        case CellTag::Integer: {
            const uint64_t z = readVarint(p);
            const int64_t v = int64_t(z >> 1) ^ -int64_t(z & 1);
            if (type == FieldType::Float) return QVariant(double(v));
            if (type == FieldType::DateTime) return QVariant(daysToDateTime(double(v)));
            if (type == FieldType::String) return QVariant(QString::number(v));
            return QVariant(qlonglong(v));
        }
        case CellTag::Float: {
            const double v = readDouble(p);
            if (type == FieldType::DateTime) return QVariant(daysToDateTime(v));
            if (type == FieldType::String) return QVariant(floatToText(v));
            return QVariant(v);
        }
        case CellTag::DateTime: {
            const double v = readDouble(p);
            if (type == FieldType::Float) return QVariant(v);
            return QVariant(daysToDateTime(v));
        }
        case CellTag::Text: {
            const uint64_t n = readVarint(p);
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n)));
        }
        case CellTag::Blob: {
            const uint64_t n = readVarint(p);
            return QVariant(QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)));
        }
    }
    return QVariant();
}

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void* allocateLarge(size_t bytes, bool prefault) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
        if (prefault) madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
        return p;
    }
#endif
    (void)prefault;
    void* p = std::malloc(bytes);  // no zero fill
    if (!p) throw std::bad_alloc();
    return p;
}

void freeLarge(void* memory, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        munmap(memory, bytes);
        return;
    }
#endif
    std::free(memory);
}

RowArena::Chunk::Chunk(size_t bytes)
    : memory(static_cast<uint8_t*>(allocateLarge(bytes, true))), size(bytes) {}

RowArena::Chunk::Chunk(Chunk&& other) noexcept : memory(other.memory), size(other.size) {
    other.memory = nullptr;
}

RowArena::Chunk::~Chunk() {
    if (memory) freeLarge(memory, size);
}

const uint8_t* RowArena::store(const uint8_t* data, size_t size) {
    if (size > chunkFree_) {
        const bool large = chunks_.size() >= kSmallChunks && size <= kLargeChunk;
        const size_t small = std::min(kChunk, kFirstChunk << std::min<size_t>(chunks_.size(), 16));
        const size_t chunk = large ? kLargeChunk : std::max(small, size);
        chunks_.emplace_back(chunk);
        cursor_ = chunks_.back().memory;
        chunkFree_ = chunk;
        reserved_ += chunk;
    }
    uint8_t* at = cursor_;
    std::memcpy(at, data, size);
    cursor_ += size;
    chunkFree_ -= size;
    used_ += size;
    return at;
}

void RowArena::clear() {
    chunks_.clear();
    chunkFree_ = 0;
    cursor_ = nullptr;
    used_ = 0;
    reserved_ = 0;
}

}  // namespace db
