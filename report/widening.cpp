/*
 * Sets each report column's starting width and length from its heading, then widens a column
 * whenever a text's character count times the factor exceeds its current width.
 */
#include "report/widening.h"

#include "report/texts.h"

namespace widening {

Columns::Columns()
{
    for (int c = 0; c < kColumns; ++c) {
        const int n = int(kHeadings[std::size_t(c)].size());
        // The heading "Folder " has 7 characters at factor 75, so the Folder column starts at 525
        // twips.
        twips[std::size_t(c)] = n * kStartFactors[std::size_t(c)];
        lengths[std::size_t(c)] = n;
    }
}

bool Columns::widen(int col, std::string_view text, int factor)
{
    const int n = texts::charCount(text);
    const int w = widenedWidth(col, twips[std::size_t(col)], n, factor);
    // A zero width means the column stays as it is, so the recorded length stays too.
    if (w == 0)
        return false;
    twips[std::size_t(col)] = w;
    lengths[std::size_t(col)] = n;
    return true;
}

} // namespace widening
