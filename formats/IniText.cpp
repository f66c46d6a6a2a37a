#include "formats/IniText.h"

#include "formats/Text.h"

#include <algorithm>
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

bool isComment(std::string_view content) {
    content = trimBlanks(content);
    return !content.empty() && (content.front() == ';' || content.front() == '#');
}

// The section name when the line is a section header: "[" first, and the
// name up to the last "]".
std::optional<std::string_view> sectionName(std::string_view content) {
    content = trimBlanks(content);
    if (content.empty() || content.front() != '[') return std::nullopt;
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimBlanks(content.substr(1, close - 1));
}

// The line end of added lines: the text's first one, newLineEnd when it has none.
std::string_view lineEndOf(std::string_view text, std::string_view newLineEnd) {
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos) return newLineEnd;
    if (text[lineEnd] == '\n') return "\n";
    return lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n' ? "\r\n" : "\r";
}

// The lines of a text with the way to read each one's content.
class IniLines {
public:
    explicit IniLines(std::string_view text)
        : text_(text),
          lines_(splitLines(text)),
          // A byte-order mark in front of the first line is not part of its text.
          bom_(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0) {}

    std::size_t size() const { return lines_.size(); }
    const Line& operator[](std::size_t i) const { return lines_[i]; }

    std::string_view content(std::size_t i) const {
        const std::size_t begin = lines_[i].begin + (i == 0 ? bom_ : 0);
        return text_.substr(begin, lines_[i].contentEnd - std::min(begin, lines_[i].contentEnd));
    }

    // The index of the first header of section; size() when there is none.
    std::size_t findSection(std::string_view section) const {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const auto name = sectionName(content(i));
            if (name && equalsIgnoringCase(*name, section)) return i;
        }
        return lines_.size();
    }

    // The key's name on line i when it names key.
    bool namesKey(std::size_t i, std::string_view key) const {
        const std::string_view line = content(i);
        if (isComment(line)) return false;
        return equalsIgnoringCase(trimBlanks(line.substr(0, line.find('='))), key);
    }

private:
    std::string_view text_;
    std::vector<Line> lines_;
    std::size_t bom_;
};

}  // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key) {
    const IniLines lines(text);
    for (std::size_t j = lines.findSection(section) + 1; j < lines.size(); ++j) {
        const std::string_view content = lines.content(j);
        if (sectionName(content)) break;
        if (!lines.namesKey(j, key)) continue;
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos) return std::string();
        std::string_view value = trimBlanks(content.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value, std::string_view newLineEnd) {
    const std::string_view eol = lineEndOf(text, newLineEnd);
    const IniLines lines(text);
    const std::size_t i = lines.findSection(section);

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
        const std::string_view content = lines.content(j);
        if (sectionName(content)) break;
        if (!trimBlanks(content).empty()) lastNonBlank = j;
        if (!lines.namesKey(j, key)) continue;

        // Keep the key as it is spelt, with the blanks around "=".
        const std::size_t equals = content.find('=');
        std::size_t valueBegin;
        std::string insert;
        if (equals == std::string_view::npos) {
            // A key line without "=" is a key with an empty value.
            const std::string_view name = trimBlanks(content);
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

}  // namespace lantrevo
