#pragma once
// The file list's name pattern, compiled once and matched against raw name
// bytes.
//
// Rules: '*' stands for any run of characters and '?' for exactly one; a
// pattern matches the whole name, without regard to case. Several patterns
// can be given separated by ';' (blanks around each are ignored); a name
// matching any of them matches. A pattern ending in ".*" also matches the
// names that have no dot at that place: "*.*" matches every name, "read.*"
// matches "read" as well as "read.me". An empty pattern matches every name.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class NamePattern {
public:
    NamePattern() = default; // matches every name
    explicit NamePattern(const QString &pattern);

    bool matches(std::string_view name) const;
    bool matchesAll() const { return m_all; }

private:
    struct Glob {
        std::string ascii;    // folded, when the pattern is plain ASCII
        std::u32string wide;  // case-folded code points
        bool isAscii = true;
    };
    static bool matchGlob(const Glob &g, std::string_view asciiName, const std::u32string *wideName);

    bool m_all = true;
    std::vector<Glob> m_globs;
};
