#pragma once
// The report's column widths and recorded lengths, free of widgets.
//
// Every column starts as wide as its heading (characters times the
// column's start factor, in twips) with the heading's length recorded. When
// a row is appended, the widening rule runs for each of its texts: a text
// whose characters times the factor exceed the column's width widens the
// column to that and records its length; the Folder column never grows past
// 4000 twips that way. The recorded lengths pad the saved and printed
// columns.

#include <array>
#include <string_view>

namespace widening {

inline constexpr int kColumns = 4;
inline constexpr std::array<std::string_view, kColumns> kHeadings = {"Folder ", "File Name", "Size ", "File Date"};
inline constexpr std::array<int, kColumns> kStartFactors = {75, 90, 100, 75};
inline constexpr int kFolderCap = 4000;

// The width a column takes for a text of chars characters at factor, or 0
// when it keeps its width (twips now).
inline int widenedWidth(int col, int twips, int chars, int factor)
{
    const int w = chars * factor;
    if (w <= twips)
        return 0;
    if (col == 0 && w > kFolderCap)
        return 0;
    return w;
}

// The widths and recorded lengths of one report, as the start-up set-up
// makes them.
struct Columns {
    std::array<int, kColumns> twips{};
    std::array<int, kColumns> lengths{};

    Columns();
    // The widening rule for one text; true when the column widened.
    bool widen(int col, std::string_view text, int factor);
};

} // namespace widening
