/*
 * Splits, joins, normalises, compares, expands and matches Windows-form paths as text, without
 * touching a file system. Most path functions start from splitDrive, which separates the drive or
 * network share from the rest, and then work on the rest alone. Case-blind comparison and pattern
 * matching share one decoder and one lower-case table, which work on code points and carry invalid
 * UTF-8 bytes through. No state is kept between calls; only a Lookup made by lookupIn refers to an
 * outside object.
 */
#include "platform/winpath.h"

#include "platform/environment.h"

#include <cstdint>
#include <vector>

namespace zaruza::platform::winpath {

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// --- UTF-8 helpers --------------------------------------------------------------------

// Decodes one code point at `i`; an invalid byte is returned as itself (0x80..0xFF) so
// that nothing is lost on the way back.
char32_t decodeAt(std::string_view s, std::size_t& i)
{
    // The index must be inside the text. It moves past the bytes consumed, at least one, so loops
    // over decodeAt end.
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII characters, so they are
    // left to the raw-byte case.
    if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(1)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
        i += 2;
        return c;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
        // Rejects overlong forms. E0 80 AF would decode to 0x2F, a "/"; instead E0 falls through
        // as a raw byte and decoding resumes at 80.
        if (c >= 0x800) {
            i += 3;
            return c;
        }
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            i += 4;
            return c;
        }
    }
    ++i;
    // The offset lies just above the last code point, 0x10FFFF, so a stray byte cannot be taken
    // for a character: byte 0xE9 becomes 0x1100E9, while the letter U+00E9 stays 0xE9.
    return 0x110000 + b0;  // marker for a raw byte
}

void encode(char32_t c, std::string& out)
{
    // Tested first because raw-byte markers are larger than any code point; taking the offset off
    // restores the original byte.
    if (c >= 0x110000) {
        out.push_back(static_cast<char>(c - 0x110000));
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t lowerOf(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // Capitals here lie 32 below their small letters, as 0xC9 and 0xE9 do. 0xD7 is the
    // multiplication sign and has no case.
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // The one mapping that shortens the text: two UTF-8 bytes become a single ASCII letter.
        // equalsIgnoreCase has to allow for this.
        if (c == 0x130)
            return 'i';
        // The small partner of this capital lies outside the block, so the parity rule below
        // cannot reach it.
        if (c == 0x178)
            return 0xFF;
        // Capital and small letter are neighbours in this block, but which of them is even changes
        // between runs: 0x152 goes to 0x153, and 0x141 goes to 0x142. Code points in neither run,
        // such as 0x138, are returned unchanged.
        const bool evenUpper = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (evenUpper && c % 2 == 0)
            return c + 1;
        if (oddUpper && c % 2 == 1)
            return c + 1;
        return c;
    }
    // 0x3A2 is an unassigned gap in the Greek capitals. The accented capitals do not share the
    // offset of 32 and are mapped separately below.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::vector<char32_t> foldedCodePoints(std::string_view s)
{
    // One element per character rather than per byte, so that "?" in a pattern consumes a whole
    // non-ASCII letter. Both separators become "\" here, which foldCase does not do.
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = lowerOf(decodeAt(s, i));
        out.push_back(c == '/' ? U'\\' : c);
    }
    return out;
}

bool isVarChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string expand(std::string_view path, const Lookup& lookup, bool dollarAndQuotes)
{
    // A single pass from left to right. Inserted values are not scanned again, so a variable whose
    // value is "%B%" yields that text, and values that refer to each other cannot loop.
    std::string res;
    std::size_t i = 0;
    const std::size_t n = path.size();
    auto value = [&](const std::string& name) -> std::optional<std::string> {
        // An empty name, as in "${}" or a lone "$", and an empty Lookup both count as unset, so
        // the reference is written back as it stood.
        if (name.empty() || !lookup)
            return std::nullopt;
        return lookup(name);
    };
    while (i < n) {
        const char c = path[i];
        if (dollarAndQuotes && c == '\'') {
            const auto close = path.find('\'', i + 1);
            if (close == std::string_view::npos) {
                res.append(path.substr(i));
                break;
            }
            res.append(path.substr(i, close - i + 1));
            i = close + 1;
        } else if (c == '%') {
            // Checked before the search for a closing sign, which would otherwise read "%%" as a
            // reference with an empty name.
            if (i + 1 < n && path[i + 1] == '%') {
                res.push_back('%');
                i += 2;
                continue;
            }
            const auto close = path.find('%', i + 1);
            if (close == std::string_view::npos) {
                res.append(path.substr(i));
                break;
            }
            // Anything up to the next "%" is the name, spaces included, and both signs are used up
            // even when it is unset. In "50% of %TEMP%" the name tried is " of "; if that is
            // unset, the last "%" is left unclosed and the text comes out unchanged.
            const std::string name(path.substr(i + 1, close - i - 1));
            if (auto v = value(name))
                res += *v;
            else
                res += "%" + name + "%";
            i = close + 1;
        } else if (dollarAndQuotes && c == '$') {
            if (i + 1 < n && path[i + 1] == '$') {
                res.push_back('$');
                i += 2;
            } else if (i + 1 < n && path[i + 1] == '{') {
                const auto close = path.find('}', i + 2);
                if (close == std::string_view::npos) {
                    res.append(path.substr(i));
                    break;
                }
                const std::string name(path.substr(i + 2, close - i - 2));
                if (auto v = value(name))
                    res += *v;
                else
                    res += "${" + name + "}";
                i = close + 1;
            } else {
                // Takes the longest run of name characters. "-" is one of them, so "$A-B" asks for
                // "A-B", not "A". With no such character j is i + 1, and the "$" is copied alone.
                std::size_t j = i + 1;
                while (j < n && isVarChar(path[j]))
                    ++j;
                const std::string name(path.substr(i + 1, j - i - 1));
                if (auto v = value(name))
                    res += *v;
                else
                    res += "$" + name;
                i = j;
            }
        } else {
            res.push_back(c);
            ++i;
        }
    }
    return res;
}

}  // namespace

Lookup lookupIn(const Environment& env)
{
    // The reference is captured, not a copy, so the Environment must outlive the returned Lookup.
    return [&env](const std::string& name) { return env.get(name); };
}

std::pair<std::string, std::string> splitDrive(std::string_view p)
{
    // The two parts put together always give the input back. "\\srv\share\dir" splits into
    // "\\srv\share" and "\dir".
    if (p.size() >= 2) {
        if (isSep(p[0]) && isSep(p[1])) {
            // Network path: \\server\share
            std::size_t start = 2;
            auto findSep = [&](std::size_t from) {
                for (std::size_t k = from; k < p.size(); ++k)
                    if (isSep(p[k]))
                        return k;
                return std::string_view::npos;
            };
            // A network path with fewer than two separators after the leading pair is all drive,
            // with an empty rest.
            const auto index = findSep(start);
            if (index == std::string_view::npos)
                return {std::string(p), ""};
            const auto index2 = findSep(index + 1);
            if (index2 == std::string_view::npos)
                return {std::string(p), ""};
            return {std::string(p.substr(0, index2)), std::string(p.substr(index2))};
        }
        if (p[1] == ':')
            return {std::string(p.substr(0, 2)), std::string(p.substr(2))};
    }
    return {"", std::string(p)};
}

bool isRooted(std::string_view path)
{
    const auto [drive, rest] = splitDrive(path);
    return !rest.empty() && isSep(rest[0]);
}

std::string driveRoot(std::string_view path)
{
    const auto [drive, rest] = splitDrive(path);
    if (!rest.empty() && isSep(rest[0]))
        return drive + "\\";
    // Without a leading separator in the rest there is no root to add: "C:x" gives "C:", and a
    // bare "\\srv\share" gives itself.
    return drive;
}

std::string join(std::string_view left, std::string_view right)
{
    auto [resultDrive, resultPath] = splitDrive(left);
    const auto [pDrive, pPath] = splitDrive(right);
    // A rooted right part without a drive keeps the left drive: "C:\a" and "\b" give "C:\b".
    if (!pPath.empty() && isSep(pPath[0])) {
        if (!pDrive.empty() || resultDrive.empty())
            resultDrive = pDrive;
        resultPath = pPath;
    } else if (!pDrive.empty() && pDrive != resultDrive && !equalsIgnoreCase(pDrive, resultDrive)) {
        resultDrive = pDrive;
        resultPath = pPath;
    } else {
        // The drives are the same here, apart from case perhaps, so the right part continues the
        // left path and its spelling of the drive wins: "C:\a" and "c:b" give "c:\a\b".
        if (!pDrive.empty())
            resultDrive = pDrive;
        // An empty left path gets no separator, so "C:" and "b" give "C:b", still relative to the
        // drive. An empty right part leaves a separator at the end.
        if (!resultPath.empty() && !isSep(resultPath.back()))
            resultPath += '\\';
        resultPath += pPath;
    }
    // A share name must be parted from what follows: "\\srv\share" and "x" need the extra
    // separator, whereas after a colon it would turn a drive-relative path into a rooted one.
    if (!resultPath.empty() && !isSep(resultPath[0]) && !resultDrive.empty() && resultDrive.back() != ':')
        return resultDrive + "\\" + resultPath;
    return resultDrive + resultPath;
}

std::string joinPlain(std::string_view left, std::string_view right)
{
    // Drives are not looked at, unlike in join: "C:" and "b" give "C:\b", and a rooted right part
    // is appended rather than taking over.
    std::string out(left);
    if (!out.empty() && !isSep(out.back()))
        out += '\\';
    out += right;
    return out;
}

bool isComponent(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length of 10 takes in the final NUL; built from the literal alone, the view
    // would stop before it.
    static constexpr std::string_view forbidden("\\/<>:\"|?*\0", 10);
    return name.find_first_of(forbidden) == std::string_view::npos;
}

std::optional<std::string> joinComponent(std::string_view folder, std::string_view name)
{
    if (!isComponent(name))
        return std::nullopt;
    return joinPlain(folder, name);
}

std::string normalize(std::string_view input)
{
    // Device and verbatim prefixes are returned untouched, "/" and ".." included, because Windows
    // takes "\\?\" paths literally.
    if (input.substr(0, 4) == "\\\\.\\" || input.substr(0, 4) == "\\\\?\\")
        return std::string(input);
    std::string path(input);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    auto [prefix, rest] = splitDrive(path);
    // The root separator moves into the prefix and its repeats are dropped. A prefix ending in "\"
    // is how the ".." step below recognises a rooted path.
    if (!rest.empty() && rest[0] == '\\') {
        prefix += '\\';
        const auto first = rest.find_first_not_of('\\');
        rest = first == std::string::npos ? std::string() : rest.substr(first);
    }
    std::vector<std::string> comps;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto end = rest.find('\\', start);
        const auto piece = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece.empty() || piece == ".") {
            // dropped
        } else if (piece == "..") {
            // ".." removes a real component, vanishes at a root, and is otherwise kept. So
            // "C:\a\..\..\b" gives "C:\b", "a\..\..\b" gives "..\b", and "C:..\a" stays as it is.
            if (!comps.empty() && comps.back() != "..")
                comps.pop_back();
            else if (comps.empty() && !prefix.empty() && prefix.back() == '\\')
                ;  // nothing above the root
            else
                comps.push_back(piece);
        } else {
            comps.push_back(piece);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (prefix.empty() && comps.empty())
        return ".";
    // Nothing is put between prefix and first component: a rooted prefix already ends in "\", and
    // "C:a" has to stay relative to its drive.
    std::string out = prefix;
    for (std::size_t k = 0; k < comps.size(); ++k) {
        if (k)
            out += '\\';
        out += comps[k];
    }
    return out;
}

std::string absolute(std::string_view path, std::string_view cwd)
{
    const auto [drive, rest] = splitDrive(path);
    const bool rooted = !rest.empty() && isSep(rest[0]);
    if (rooted && !drive.empty())
        return normalize(path);
    // Rooted but without a drive: "\x" with a cwd of "D:\w" gives "D:\x".
    if (rooted)
        return normalize(splitDrive(cwd).first + rest);
    if (!drive.empty()) {
        // A drive without a root is relative to the current folder only on that same drive. "C:x"
        // gives "C:\w\x" when cwd is "C:\w", but "C:\x" when cwd is "D:\w".
        const auto cwdDrive = splitDrive(cwd).first;
        if (equalsIgnoreCase(drive, cwdDrive))
            return normalize(join(cwd, rest));
        return normalize(drive + "\\" + rest);
    }
    return normalize(join(cwd, path));
}

std::string fileName(std::string_view path)
{
    // Only the part after the drive is searched, so "C:a.txt" gives "a.txt" and a bare
    // "\\srv\share" gives an empty name, as does a path ending in a separator.
    const auto rest = splitDrive(path).second;
    std::size_t i = rest.size();
    while (i && !isSep(rest[i - 1]))
        --i;
    return rest.substr(i);
}

std::string dirName(std::string_view path)
{
    const auto [drive, rest] = splitDrive(path);
    std::size_t i = rest.size();
    while (i && !isSep(rest[i - 1]))
        --i;
    std::string head = rest.substr(0, i);
    std::size_t keep = head.size();
    while (keep && isSep(head[keep - 1]))
        --keep;
    // Separators at the end go unless the head consists of nothing else. For "C:\a\b" the head
    // "\a\" shrinks to "\a"; for "C:\a" the head "\" is kept as the root.
    if (keep)
        head.resize(keep);
    return drive + head;
}

std::string extension(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "";
    const auto sep = name.find_last_of("\\/");
    // A dot before the last separator belongs to a folder name: "a.b\c" has no extension.
    if (sep != std::string_view::npos && dot < sep)
        return "";
    const std::size_t base = sep == std::string_view::npos ? 0 : sep + 1;
    // Leading dots belong to the name (".profile" has no extension).
    std::size_t firstNonDot = base;
    while (firstNonDot < name.size() && name[firstNonDot] == '.')
        ++firstNonDot;
    if (dot < firstNonDot)
        return "";
    return std::string(name.substr(dot));
}

std::string stem(std::string_view name)
{
    const std::string file = fileName(name);
    const std::string ext = extension(file);
    // The extension is always the tail of the file name, so the subtraction cannot go below zero.
    return file.substr(0, file.size() - ext.size());
}

std::string foldCase(std::string_view text)
{
    std::string out;
    // Enough for the whole result, since no mapping in lowerOf needs more bytes than its source.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        encode(lowerOf(decodeAt(text, i)), out);
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() == b.size()) {
        // Shortcut for ASCII texts of equal length, without building strings. A mismatch found
        // before the first non-ASCII byte is final, because up to there both texts fold byte for
        // byte.
        bool ascii = true, same = true;
        for (std::size_t k = 0; k < a.size(); ++k) {
            const auto x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (lowerOf(x) != lowerOf(y)) {
                same = false;
                break;
            }
        }
        if (ascii)
            return same;
    }
    // Texts of different length still get here, because they can be equal: U+0130 takes two bytes
    // and folds to the one-byte "i".
    return foldCase(a) == foldCase(b);
}

std::string comparisonKey(std::string_view path) { return foldCase(normalize(path)); }

std::string expandPercent(std::string_view text, const Lookup& lookup) { return expand(text, lookup, false); }

std::string expandFull(std::string_view text, const Lookup& lookup) { return expand(text, lookup, true); }

bool matchPattern(std::string_view name, std::string_view pattern)
{
    const auto s = foldedCodePoints(name);
    const auto p = foldedCodePoints(pattern);

    // Matches one character at pattern position pi against c; returns the position after
    // the pattern token, or npos when the token does not match.
    auto matchOne = [&](std::size_t pi, char32_t c, std::size_t& next) -> bool {
        // The result tells whether the token matches; its end is passed back in next. "*" does not
        // arrive here, as the loop below handles it first.
        if (p[pi] == U'?') {
            next = pi + 1;
            return true;
        }
        if (p[pi] == U'[') {
            std::size_t j = pi + 1;
            bool negate = false;
            if (j < p.size() && p[j] == U'!') {
                negate = true;
                ++j;
            }
            std::size_t k = j;
            if (k < p.size() && p[k] == U']')
                ++k;  // a leading ']' is literal
            while (k < p.size() && p[k] != U']')
                ++k;
            // The characters after such a "[" are then matched as ordinary tokens.
            if (k >= p.size()) {  // no closing bracket: a literal '['
                next = pi + 1;
                return c == U'[';
            }
            bool found = false;
            for (std::size_t q = j; q < k; ++q) {
                // A range needs its end character inside the set, so in "[a-]" the "-" is literal.
                // Both sides are already folded, hence "[A-Z]" covers a to z.
                if (q + 2 < k && p[q + 1] == U'-') {
                    if (p[q] <= c && c <= p[q + 2])
                        found = true;
                    q += 2;
                } else if (p[q] == c) {
                    found = true;
                }
            }
            next = k + 1;
            return found != negate;
        }
        next = pi + 1;
        return p[pi] == c;
    };

    std::size_t si = 0, pi = 0;
    // starP is the position after the latest "*", starS where the text after that star is being
    // tried. On a mismatch the star takes in one more character and matching resumes from starP.
    // For "a*b" and "acb", "c" fails against "b", starS moves from 1 to 2, and "b" then matches.
    // "*" also runs across separators.
    std::size_t starP = std::string::npos, starS = 0;
    while (si < s.size()) {
        std::size_t next = 0;
        if (pi < p.size() && p[pi] == U'*') {
            starP = ++pi;
            starS = si;
        } else if (pi < p.size() && matchOne(pi, s[si], next)) {
            pi = next;
            ++si;
        } else if (starP != std::string::npos) {
            pi = starP;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The name is used up, and only stars can match the nothing that is left.
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

std::string quoteArgument(std::string_view arg)
{
    std::string out;
    // An empty argument needs quotes, or it would disappear from the command line.
    const bool needQuote = arg.empty() || arg.find_first_of(" \t") != std::string_view::npos;
    if (needQuote)
        out += '"';
    // Backslashes are held back until the next character is known, since they are special only
    // before a quote. Before one they are doubled and the quote gets its own: a\"b becomes a\\\"b.
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(backslashes * 2, '\\');
            backslashes = 0;
            out += "\\\"";
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
            out += c;
        }
    }
    out.append(backslashes, '\\');
    if (needQuote) {
        // The closing quote follows directly, so the final run is written a second time; otherwise
        // its last backslash would escape that quote. An argument without added quotes keeps the
        // run as it is.
        out.append(backslashes, '\\');
        out += '"';
    }
    return out;
}

}  // namespace zaruza::platform::winpath
