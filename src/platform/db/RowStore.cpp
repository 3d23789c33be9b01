#include "platform/db/RowStore.h"

#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define KELMO_SSE2 1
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

#ifdef KELMO_SSE2
// Four bytes into the low lane.
__m128i load32(const uint8_t* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
#endif

// Widens the ASCII bytes at the start of p[0, n) into `out`, moves it past them and returns how many
// there were. It may write up to 16 units beyond them, never beyond n units from where `out` stood:
// a string of as many units as its text has bytes has room for that.
size_t widenAscii(const uint8_t* p, size_t n, char16_t*& out) {
    size_t i = 0;
#ifdef KELMO_SSE2
    const __m128i zero = _mm_setzero_si128();
    // Bytes i onwards of a block widened: true when a non-ASCII byte (a bit of `high`) ends the run.
    auto stopsAt = [&](unsigned high, size_t block) {
        if (high) {
            const unsigned run = qCountTrailingZeroBits(high);
            out += run;
            i += run;
            return true;
        }
        i += block;
        out += block;
        return false;
    };
    while (n - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
        if (stopsAt(unsigned(_mm_movemask_epi8(v)), 16)) return i;
    }
    if (n - i >= 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        if (stopsAt(unsigned(_mm_movemask_epi8(v)) & 0xFF, 8)) return i;
    }
    // The last bytes by a load that overlaps those done (ASCII, one unit each), or a text of four
    // to seven bytes by two overlapping loads: the short texts and tails of lists skip the loop.
    if (i < n && n >= 4) {
        char16_t* const start = out - i;
        const bool shortText = n < 8;  // then nothing is done yet
        const __m128i last =
            shortText ? load32(p + n - 4) : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8));
        const __m128i first = shortText ? load32(p) : zero;
        if (!(_mm_movemask_epi8(_mm_or_si128(last, first)) & 0xFF)) {
            if (shortText) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(start), _mm_unpacklo_epi8(first, zero));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(start + n - 4), _mm_unpacklo_epi8(last, zero));
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(start + n - 8), _mm_unpacklo_epi8(last, zero));
            }
            out = start + n;
            return n;
        }
    }
#endif
    for (; i < n && p[i] < 0x80; ++i) *out++ = p[i];
    return i;
}

// A text cell's UTF-8 as a string. The texts of lists are ASCII with some Latin letters: those are
// decoded here in one pass, anything else (three- and four-byte sequences, malformed bytes) by Qt.
QString cellText(const uint8_t* p, size_t n) {
    QString text(qsizetype(n), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    size_t i = 0;
    while (true) {
        i += widenAscii(p + i, n - i, out);
        if (i == n) break;
        const uint8_t lead = p[i];
        if (lead < 0xC2 || lead > 0xDF || i + 1 == n || (p[i + 1] & 0xC0) != 0x80)
            return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n));
        *out++ = char16_t((lead & 0x1F) << 6 | (p[i + 1] & 0x3F));
        i += 2;
    }
    if (out - begin != qsizetype(n)) text.truncate(out - begin);
    return text;
}

// One-character texts (codes, states, yes/no flags) fill whole columns of a list: each ASCII one
// refers to static characters, so that it costs neither an allocation nor a reference count.
QString oneCharacterText(uint8_t c) {
    static constexpr auto kCharacters = [] {
        std::array<char16_t, 128> t{};
        for (char16_t i = 0; i < 128; ++i) t[i] = i;
        return t;
    }();
    return QString::fromRawData(reinterpret_cast<const QChar*>(&kCharacters[c]), 1);
}

}  // namespace

void RowBuilder::clear() {
    size_ = 0;
    if (arena_) {
        data_ = arena_->cursor_;
        capacity_ = arena_->chunkFree_;
    }
}

void RowBuilder::grow(size_t needed) {
    if (arena_) {
        data_ = arena_->makeRoom(data_, size_, needed);
        capacity_ = arena_->chunkFree_;
        return;
    }
    size_t capacity = capacity_ ? capacity_ * 2 : 256;
    while (capacity < needed) capacity *= 2;
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[capacity]);
    if (size_) std::memcpy(bigger.get(), data_, size_);
    owned_ = std::move(bigger);
    data_ = owned_.get();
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

QVariant RowReader::value(const uint8_t* cell, FieldType type, const uint8_t*& end) {
    const uint8_t* p = cell + 1;
    switch (CellTag(*cell)) {
        case CellTag::Null: end = p; return QVariant();
        case CellTag::Integer: {
            const uint64_t z = readVarint(p);
            end = p;
            const int64_t v = int64_t(z >> 1) ^ -int64_t(z & 1);
            if (type == FieldType::Float) return QVariant(double(v));
            if (type == FieldType::DateTime) return QVariant(daysToDateTime(double(v)));
            if (type == FieldType::String) return QVariant(QString::number(v));
            return QVariant(qlonglong(v));
        }
        case CellTag::Float: {
            const double v = readDouble(p);
            end = p + 8;
            if (type == FieldType::DateTime) return QVariant(daysToDateTime(v));
            if (type == FieldType::String) return QVariant(floatToText(v));
            return QVariant(v);
        }
        case CellTag::DateTime: {
            const double v = readDouble(p);
            end = p + 8;
            if (type == FieldType::Float) return QVariant(v);
            return QVariant(daysToDateTime(v));
        }
        case CellTag::Text: {
            const uint64_t n = readVarint(p);
            end = p + n;
            if (n == 1 && *p < 0x80) return QVariant(oneCharacterText(*p));
            return QVariant(cellText(p, size_t(n)));
        }
        case CellTag::Blob: {
            const uint64_t n = readVarint(p);
            end = p + n;
            return QVariant(QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)));
        }
    }
    end = cell + 1;
    return QVariant();
}

QVariant RowReader::value(const uint8_t* cell, FieldType type) {
    const uint8_t* end;
    return value(cell, type, end);
}

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Blocks of closed lists kept for the next list of the same size: a list read again (a refresh, a
// new filter) then writes into pages already there instead of the kernel clearing fresh ones, which
// costs a fifth of reading a large list. The system may take kept pages back whenever it needs them
// (MADV_FREE); a block unused for kKeep goes back at the next large allocation or release, and no
// more than kKeptBytes stay kept.
class FreedBlocks {
public:
    void* take(size_t bytes) {
        std::lock_guard lock(mutex_);
        expire(Clock::now());
        for (size_t i = count_; i-- > 0;) {
            if (blocks_[i].bytes != bytes) continue;
            void* p = blocks_[i].memory;
            kept_ -= bytes;
            blocks_[i] = blocks_[--count_];
            return p;
        }
        return nullptr;
    }

    // False when the block is not kept; the caller unmaps it.
    bool keep(void* memory, size_t bytes) {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        expire(now);
        if (count_ == kMaxBlocks || kept_ + bytes > kKeptBytes) return false;
        madvise(memory, bytes, MADV_FREE);
        blocks_[count_++] = Block{memory, bytes, now};
        kept_ += bytes;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kKeptBytes = size_t(256) * 1024 * 1024;
    static constexpr size_t kMaxBlocks = 256;
    static constexpr auto kKeep = std::chrono::seconds(10);
    struct Block {
        void* memory;
        size_t bytes;
        Clock::time_point freed;
    };

    void expire(Clock::time_point now) {
        for (size_t i = 0; i < count_;) {
            if (now - blocks_[i].freed < kKeep) {
                ++i;
                continue;
            }
            munmap(blocks_[i].memory, blocks_[i].bytes);
            kept_ -= blocks_[i].bytes;
            blocks_[i] = blocks_[--count_];
        }
    }

    std::mutex mutex_;
    Block blocks_[kMaxBlocks];
    size_t count_ = 0;
    size_t kept_ = 0;
};

FreedBlocks& freedBlocks() {
    static FreedBlocks* blocks = new FreedBlocks;  // outlives every list, also at exit
    return *blocks;
}
#endif

}  // namespace

void* allocateLarge(size_t bytes, bool prefault) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage) {
        // A kept block's pages the system took back come again cleared at first use, as fresh ones.
        if (void* kept = freedBlocks().take(bytes)) return kept;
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
        if (!freedBlocks().keep(memory, bytes)) munmap(memory, bytes);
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

void RowArena::addChunk(size_t size) {
    const bool large = chunks_.size() >= kSmallChunks && size <= kLargeChunk;
    const size_t small = std::min(kChunk, kFirstChunk << std::min<size_t>(chunks_.size(), 16));
    const size_t chunk = large ? kLargeChunk : std::max(small, size);
    chunks_.emplace_back(chunk);
    cursor_ = chunks_.back().memory;
    chunkFree_ = chunk;
    reserved_ += chunk;
}

uint8_t* RowArena::makeRoom(const uint8_t* partial, size_t kept, size_t size) {
    if (size > chunkFree_) {
        // The old chunk stays mapped until the arena is cleared, so the bytes can be copied from it.
        addChunk(size);
        if (kept) std::memcpy(cursor_, partial, kept);
    }
    return cursor_;
}

void RowArena::clear() {
    chunks_.clear();
    chunkFree_ = 0;
    cursor_ = nullptr;
    used_ = 0;
    reserved_ = 0;
}

}  // namespace db
