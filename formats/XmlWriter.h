// Writing XML elements as text straight to their destination, laid out as
// the document they go into is laid out: indented, each element on a line of
// its own and its children one step further in; or all on one line. An
// element without children is closed at once ("<a/>"). Attribute values are
// escaped as libxml2 escapes them when it saves a document. Nothing is
// allocated per element: the text goes through one buffer, converted to the
// document's encoding chunk by chunk.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lantrevo {

// How the elements are laid out: the document's line end ("\n" or "\r\n"),
// the text of one step of indentation, and how many steps in the first
// element written is. Not indented: everything on one line.
struct XmlLayout {
    bool indented = true;
    std::string lineEnd = "\n";
    std::string indentStep = "  ";
    int depth = 1;
};

class XmlWriter {
public:
    // Takes the converted bytes, a chunk at a time.
    using Sink = std::function<void(std::string_view)>;

    // encoding: the document's, as its declaration names it ("UTF-16LE"
    // and "UTF-16BE" for UTF-16); empty when it declares none, and the text
    // is UTF-8 with every character outside ASCII written as a character
    // reference, as libxml2 writes such a document. A character the
    // encoding lacks is written as a character reference. Throws
    // CodePageError when the encoding cannot be written at all.
    XmlWriter(Sink sink, XmlLayout layout, const std::string& encoding);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // name and every attribute name are plain ASCII names that outlive the
    // writer; values are UTF-8, and a character XML cannot hold (a control
    // character other than tab, line feed and carriage return, U+FFFE,
    // U+FFFF) is written "?".
    void start(std::string_view name);
    void attribute(std::string_view name, std::string_view value);
    void end();
    // ASCII text written as it is (converted), between elements: the line
    // end and indentation that lead to the first one.
    void raw(std::string_view ascii);
    // Closes what is open and hands over the last bytes.
    void finish();

private:
    void closeStartTag();
    void newLine(std::size_t depth);
    void flushIfFull();
    void flush();

    struct Encoder;
    Sink sink_;
    XmlLayout layout_;
    std::unique_ptr<Encoder> encoder_;
    bool asciiOnly_;
    std::string buffer_;
    // A line end and the indentation of each depth, made as first needed.
    std::vector<std::string> newLines_;
    // The names of the open elements, and whether each has children yet.
    std::vector<std::string_view> open_;
    std::vector<bool> hasChildren_;
    bool startTagOpen_ = false;
};

}  // namespace lantrevo
