#pragma once
// The report's rows, kept compactly: every row is its four cells packed into
// a byte arena, found through one 64-bit offset. No widget code here.
//
// Row 0 is the heading row, row 1 the blank row, rows from 2 on the report
// rows. Cells hold raw bytes (file names exactly as the file system gave
// them); cellText() decodes them as UTF-8 for display and output.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ReportStore {
public:
    static constexpr int kColumns = 4;
    // Outcome of an append to a full grid.
    static constexpr int kCapacityError = 30009;
    static constexpr qint64 kDefaultCapacity = 10'000'000;

    using Cells = std::array<std::string_view, kColumns>;

    // capacity counts grid rows, heading and blank row included.
    explicit ReportStore(qint64 capacity = kDefaultCapacity);

    qint64 rowCount() const { return qint64(m_rows.size()); }
    qint64 capacity() const { return m_capacity; }

    // Appends a row; returns 0, or kCapacityError when the grid is full
    // (then nothing is added).
    int appendRow(const Cells &cells);
    // The tab-separated append form: cells separated by tab characters, cells
    // not given stay empty, text past a fourth tab is dropped.
    int appendTabbed(std::string_view text);

    std::string_view cellView(qint64 row, int col) const;
    QByteArray cellBytes(qint64 row, int col) const;
    QString cellText(qint64 row, int col) const;
    void setCell(qint64 row, int col, std::string_view text);

    // Removes rows [first, first + count); rows below move up.
    void removeRows(qint64 first, qint64 count);

    // Bytes held for the rows (arena chunks and the offset table).
    std::size_t memoryBytes() const;

private:
    char *reserve(std::size_t bytes, uint64_t &offset);
    void writeRow(const Cells &cells, uint64_t &offset);

    qint64 m_capacity;
    std::vector<uint64_t> m_rows; // chunk index << 32 | offset in chunk
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::size_t> m_chunkSizes;
    std::size_t m_used = 0; // bytes used in the last chunk
};
