/*
 * Turns a ';'-separated pattern into a list of globs and tests raw name bytes against them. Each
 * glob keeps its case-folded code points, and also folded ASCII bytes when the pattern is plain
 * ASCII. matches() uses a byte-level match when both the name and the glob are ASCII. Otherwise it
 * decodes the name once into folded code points and reuses that for every later glob. A form made
 * only of stars, or a pattern that yields no glob at all, sets m_all so every name matches without
 * any work.
 */
#include "navigation/namepattern.h"
#include "report/texts.h"

#include <QStringList>

namespace {
inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

std::u32string foldedCodePoints(const QString &s)
{
    const QList<uint> ucs = s.toCaseFolded().toUcs4();
    return std::u32string(ucs.begin(), ucs.end());
}

bool isAsciiText(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) & 0x80)
            return false;
    return true;
}

// Wildcard match of the whole text; pattern already folded, fold() folds
// one character of the text. Linear apart from the retries of the last '*'.
template <typename C, typename Fold>
bool wildcard(const C *p, std::size_t np, const C *s, std::size_t ns, Fold fold)
{
    // star holds the pattern index of the last '*' and mark the text index it has covered up to.
    // On a mismatch the star takes one more character and matching resumes after it. For "a*c"
    // against "abbc", 'c' fails on both 'b's, mark moves to 3, then 'c' matches and pi ends at 3.
    std::size_t pi = 0, si = 0, star = std::size_t(-1), mark = 0;
    while (si < ns) {
        if (pi < np && p[pi] == C('*')) {
            star = pi++;
            mark = si;
        } else if (pi < np && (p[pi] == C('?') || p[pi] == fold(s[si]))) {
            ++pi;
            ++si;
        } else if (star != std::size_t(-1)) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest of the text.
    while (pi < np && p[pi] == C('*'))
        ++pi;
    return pi == np;
}

bool onlyStars(const QString &s)
{
    for (const QChar c : s)
        if (c != QLatin1Char('*'))
            return false;
    return true;
}
} // namespace

NamePattern::NamePattern(const QString &pattern)
{
    m_all = false;
    const QStringList parts = pattern.split(QLatin1Char(';'));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        QStringList forms{part};
        // "x.*" also stands for "x": a name without that dot.
        if (part.size() >= 2 && part.endsWith(QLatin1String(".*")))
            forms.append(part.left(part.size() - 2));
        for (const QString &f : forms) {
            if (f.isEmpty())
                continue;
            // All later parts are ignored here, since every name already matches.
            if (onlyStars(f)) {
                m_all = true;
                m_globs.clear();
                return;
            }
            Glob g;
            g.wide = foldedCodePoints(f);
            const QByteArray utf8 = f.toUtf8();
            // Whether the pattern is ASCII is judged on its UTF-8 bytes, so any non-ASCII
            // character leaves only the wide form.
            g.isAscii = isAsciiText(texts::bytesView(utf8));
            if (g.isAscii) {
                g.ascii.reserve(std::size_t(utf8.size()));
                for (const char c : utf8)
                    g.ascii.push_back(foldAscii(c));
            }
            m_globs.push_back(std::move(g));
        }
    }
    if (m_globs.empty())
        m_all = true; // nothing but blanks and separators
}

bool NamePattern::matchGlob(const Glob &g, std::string_view asciiName, const std::u32string *wideName)
{
    if (!wideName)
        return wildcard(g.ascii.data(), g.ascii.size(), asciiName.data(), asciiName.size(), foldAscii);
    // Both sides are already case-folded, so the text needs no further folding.
    return wildcard(g.wide.data(), g.wide.size(), wideName->data(), wideName->size(), [](char32_t c) { return c; });
}

bool NamePattern::matches(std::string_view name) const
{
    if (m_all)
        return true;
    const bool asciiName = isAsciiText(name);
    // The wide form of the name is built only when the first non-ASCII case needs it, then shared
    // by the remaining globs.
    std::u32string wide;
    bool haveWide = false;
    for (const Glob &g : m_globs) {
        if (asciiName && g.isAscii) {
            if (matchGlob(g, name, nullptr))
                return true;
            continue;
        }
        if (!haveWide) {
            // Invalid bytes decode to replacement marks, each one character.
            wide = foldedCodePoints(QString::fromUtf8(name.data(), qsizetype(name.size())));
            haveWide = true;
        }
        if (matchGlob(g, {}, &wide))
            return true;
    }
    return false;
}
