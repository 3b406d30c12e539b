/*
 * Packs each row as, per cell, a varint length then the cell's bytes, all contiguous in arena
 * chunks of at least 1 MiB; m_rows holds one entry per row with the chunk index in the high 32
 * bits and the position inside it in the low. setCell writes the row again at the arena's end and
 * repoints its entry, and removeRows drops entries only, so arena bytes are given back only when
 * removal leaves two rows or fewer. Chunks never move once allocated, so a cellView stays valid
 * until that reset.
 */
#include "report/reportstore.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

// One byte per started group of 7 bits: 127 takes 1, 300 takes 2.
std::size_t varintSize(std::size_t v)
{
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Low 7 bits first, high bit set on every byte but the last: 300 is written as 0xAC 0x02.
char *putVarint(char *p, std::size_t v)
{
    while (v >= 0x80) {
        *p++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

// Reads until a byte without the high bit, so it must be given a prefix written by putVarint.
const char *getVarint(const char *p, std::size_t &v)
{
    v = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        v |= std::size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return p;
        shift += 7;
    }
}
} // namespace

ReportStore::ReportStore(qint64 capacity)
    : m_capacity(std::max<qint64>(capacity, 2))
{
    // The heading row and the blank row exist from the start.
    appendRow({});
    appendRow({});
}

char *ReportStore::reserve(std::size_t bytes, uint64_t &offset)
{
    // A row always lies in one chunk: when it does not fit the rest of the last one, a new chunk
    // is taken, as large as the row if that exceeds 1 MiB, and the old chunk's tail stays unused.
    if (m_chunks.empty() || m_used + bytes > m_chunkSizes.back()) {
        const std::size_t size = std::max(kChunkBytes, bytes);
        m_chunks.push_back(std::make_unique<char[]>(size));
        m_chunkSizes.push_back(size);
        m_used = 0;
    }
    offset = (uint64_t(m_chunks.size() - 1) << 32) | uint64_t(m_used);
    char *p = m_chunks.back().get() + m_used;
    m_used += bytes;
    return p;
}

void ReportStore::writeRow(const Cells &cells, uint64_t &offset)
{
    // The whole row is sized first so one reservation holds it contiguously, which cellView's walk
    // from the row's start needs.
    std::size_t bytes = 0;
    for (const auto &c : cells)
        bytes += varintSize(c.size()) + c.size();
    char *p = reserve(bytes, offset);
    for (const auto &c : cells) {
        p = putVarint(p, c.size());
        // Empty cells may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (!c.empty())
            std::memcpy(p, c.data(), c.size());
        p += c.size();
    }
}

int ReportStore::appendRow(const Cells &cells)
{
    if (rowCount() >= m_capacity)
        return kCapacityError;
    uint64_t offset = 0;
    writeRow(cells, offset);
    m_rows.push_back(offset);
    return 0;
}

int ReportStore::appendTabbed(std::string_view text)
{
    Cells cells{};
    int col = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        const std::size_t end = tab == std::string_view::npos ? text.size() : tab;
        // "a\tb" fills cells 0 and 1 and leaves 2 and 3 empty; in "a\tb\tc\td\te" the loop stops
        // at the fourth tab, so e is dropped.
        cells[col] = text.substr(start, end - start);
        if (tab == std::string_view::npos || ++col == kColumns)
            break;
        start = tab + 1;
    }
    return appendRow(cells);
}

std::string_view ReportStore::cellView(qint64 row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= kColumns)
        return {};
    const uint64_t off = m_rows[std::size_t(row)];
    const char *p = m_chunks[std::size_t(off >> 32)].get() + (off & 0xffffffffu);
    std::size_t len = 0;
    // A cell is reached by skipping every cell before it in its row.
    for (int c = 0;; ++c) {
        p = getVarint(p, len);
        if (c == col)
            return {p, len};
        p += len;
    }
}

QByteArray ReportStore::cellBytes(qint64 row, int col) const
{
    const std::string_view v = cellView(row, col);
    return QByteArray(v.data(), qsizetype(v.size()));
}

QString ReportStore::cellText(qint64 row, int col) const
{
    const std::string_view v = cellView(row, col);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

void ReportStore::setCell(qint64 row, int col, std::string_view text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= kColumns)
        return;
    // Every cell is copied out and the full row written anew, because a row's cells must lie
    // together in one reservation.
    std::array<std::string, kColumns> copy;
    for (int c = 0; c < kColumns; ++c)
        copy[c] = std::string(c == col ? text : cellView(row, c));
    Cells cells;
    for (int c = 0; c < kColumns; ++c)
        cells[c] = copy[c];
    writeRow(cells, m_rows[std::size_t(row)]);
}

void ReportStore::removeRows(qint64 first, qint64 count)
{
    if (first < 0 || count <= 0 || first >= rowCount())
        return;
    // Removing 10 rows from row 5 of 8 removes rows 5 to 7 only.
    count = std::min(count, rowCount() - first);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    if (rowCount() <= 2) {
        // Only the heading and blank rows are left: give the arena back,
        // keeping their texts.
        std::array<std::string, kColumns> keep[2];
        // The texts are copied before the chunks their views point into are freed, then appended
        // again; capacity is never below 2, so both fit.
        for (int r = 0; r < int(rowCount()); ++r)
            for (int c = 0; c < kColumns; ++c)
                keep[r][c] = std::string(cellView(r, c));
        const qint64 rows = rowCount();
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_chunks.clear();
        m_chunkSizes.clear();
        m_used = 0;
        for (int r = 0; r < rows; ++r) {
            Cells cells;
            for (int c = 0; c < kColumns; ++c)
                cells[c] = keep[r][c];
            appendRow(cells);
        }
    }
}

std::size_t ReportStore::memoryBytes() const
{
    // Whole chunks count, unused tails included, and the offset table by capacity, not size.
    std::size_t total = m_rows.capacity() * sizeof(uint64_t);
    for (std::size_t s : m_chunkSizes)
        total += s;
    return total;
}
