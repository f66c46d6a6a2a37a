#include "StatusFile.h"

#include "AtomicFile.h"
#include "Error.h"
#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace lantrevo {

namespace {

struct Line {
    std::size_t begin = 0;       // first byte
    std::size_t contentEnd = 0;  // end of the text, before "\r\n" or "\n"
    std::size_t end = 0;         // after the line end; contentEnd when there is none
};

// A line ends with CR LF, LF or a lone CR: the file may come from any editor.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const std::size_t lineEnd = text.find_first_of("\r\n", pos);
        if (lineEnd == std::string_view::npos) {
            line.contentEnd = line.end = text.size();
        } else {
            line.contentEnd = lineEnd;
            const bool crlf = text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n';
            line.end = lineEnd + (crlf ? 2 : 1);
        }
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks around names and values do not count, as in the system's own INI reader.
std::string_view trimBlanks(std::string_view s) { return trim(s, " \t"); }

// The section name when the line is a section header: "[" first, and the
// name up to the last "]".
std::optional<std::string_view> sectionName(std::string_view content) {
    content = trimBlanks(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimBlanks(content.substr(1, close - 1));
}

// The line end of added lines: the text's first one, CR LF when it has none.
std::string_view lineEndOf(std::string_view text) {
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) return "\r\n";
    if (text[lineEnd] == '\n') return "\n";
    return lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n' ? "\r\n" : "\r";
}

[[noreturn]] void failWriting(const std::filesystem::path& path) {
    throw Error("Unable to write to " + path.string());
}

}  // namespace

std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string_view eol = lineEndOf(text);
    const std::vector<Line> lines = splitLines(text);
    // A byte-order mark in front of the first line is not part of its text.
    const std::size_t bom = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    auto contentOf = [&](std::size_t i) {
        const std::size_t begin = lines[i].begin + (i == 0 ? bom : 0);
        return text.substr(begin, lines[i].contentEnd - std::min(begin, lines[i].contentEnd));
    };

    std::size_t i = 0;
    while (i < lines.size()) {
        const auto name = sectionName(contentOf(i));
        if (name && equalsIgnoringCase(*name, section)) break;
        ++i;
    }

    std::string result;
    if (i == lines.size()) {
        result.assign(text);
        const bool finalLineEnd = !text.empty() && (text.back() == '\n' || text.back() == '\r');
        if (!text.empty() && !finalLineEnd) result += eol;
        result += '[';
        result += section;
        result += ']';
        result += eol;
        result += key;
        result += '=';
        result += value;
        if (text.empty() || finalLineEnd) result += eol;
        return result;
    }

    std::size_t lastNonBlank = i;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
        const std::string_view content = contentOf(j);
        if (sectionName(content)) break;
        if (!trimBlanks(content).empty()) lastNonBlank = j;
        const std::size_t equals = content.find('=');
        const std::string_view name = trimBlanks(content.substr(0, equals));
        if (!equalsIgnoringCase(name, key)) continue;

        // Keep the key as it is spelt, with the blanks around "=".
        std::size_t valueBegin;
        std::string insert;
        if (equals == std::string_view::npos) {
            // A key line without "=" is a key with an empty value.
            valueBegin = static_cast<std::size_t>(name.data() - text.data()) + name.size();
            insert = "=";
        } else {
            valueBegin = static_cast<std::size_t>(content.data() - text.data()) + equals + 1;
            while (valueBegin < lines[j].contentEnd && isBlank(text[valueBegin])) ++valueBegin;
        }
        insert += value;
        result.assign(text.substr(0, valueBegin));
        result += insert;
        result += text.substr(lines[j].contentEnd);
        return result;
    }

    const Line& after = lines[lastNonBlank];
    result.assign(text.substr(0, after.end));
    if (after.end == after.contentEnd) {
        // The section's last line ends the file without a line end.
        result += eol;
        result += key;
        result += '=';
        result += value;
    } else {
        result += key;
        result += '=';
        result += value;
        result += eol;
    }
    result += text.substr(after.end);
    return result;
}

void writeIniValue(const std::filesystem::path& path, std::string_view section,
                   std::string_view key, std::string_view value) {
    const std::filesystem::path target = resolveSymlink(path);
    std::string old;
    std::optional<mode_t> mode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) failWriting(path);
        // A read-only file is refused, as the host's own INI writer would.
        try {
            requireWritable(target);
        } catch (const std::system_error&) {
            failWriting(path);
        }
        std::ifstream in(target, std::ios::binary);
        if (!in) failWriting(path);
        old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) failWriting(path);
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        failWriting(path);
    }

    const std::string updated = setIniValue(old, section, key, value);
    try {
        AtomicFile file(target);
        file.write(updated);
        file.commit(mode);
    } catch (const std::system_error&) {
        failWriting(path);
    }
}

void writeStatusFile(const std::filesystem::path& path, std::int32_t status) {
    writeIniValue(path, kStatusSection, kStatusKey, std::to_string(status));
}

}  // namespace lantrevo
