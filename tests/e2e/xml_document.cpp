/*
 * Turns XML text into a tree of owned elements by recursive descent, with one cursor that moves
 * forward through the input. The document level passes the prolog and comments, the element level
 * reads a tag and its content and calls itself for children, and text and attribute values share
 * one entity decoder. A failure at any depth is thrown, and the XmlDocument constructor turns it
 * into an error string with no root. Searches walk the finished tree and return pointers that the
 * tree still owns.
 */
#include "xml_document.h"

#include <cctype>
#include <functional>
#include <stdexcept>

namespace fixtures {

namespace {

class Parser {
public:
    // The text is held by reference and must outlive the parser; the names and values in the tree
    // are copies.
    explicit Parser(const std::string& text) : s(text) {}

    std::unique_ptr<XmlElement> Document() {
        Skip();
        if (Starts("<?xml")) SkipPast("?>");
        Skip();
        if (Starts("<!DOCTYPE")) SkipPast(">");
        SkipMisc();
        // At the end of the input this test fails too, so empty or blank text is reported as
        // having no root.
        if (!Starts("<")) Fail("no root element");
        auto root = Element();
        SkipMisc();
        if (i != s.size()) Fail("text after the root element");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& why) {
        size_t line = 1;
        // Lines are counted up to the cursor, which Decode does not move, so a bad entity deep in
        // a long text run is reported at the line where the run starts.
        for (size_t k = 0; k < i && k < s.size(); ++k) line += s[k] == '\n';
        throw std::runtime_error("line " + std::to_string(line) + ": " + why);
    }
    bool Starts(const char* prefix) const {
        // compare cuts the range at the end of the text, so a prefix that runs over simply does
        // not match. The cursor may equal the size but not pass it, or compare would throw.
        return s.compare(i, std::char_traits<char>::length(prefix), prefix) == 0;
    }
    void Skip() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    void SkipPast(const char* end) {
        size_t at = s.find(end, i);
        if (at == std::string::npos) Fail(std::string("missing ") + end);
        i = at + std::char_traits<char>::length(end);
    }
    void SkipMisc() {
        for (;;) {
            Skip();
            if (Starts("<!--"))
                SkipPast("-->");
            else
                return;
        }
    }
    std::string Name() {
        size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '_' || s[i] == ':' || s[i] == '.'))
            ++i;
        if (i == start) Fail("expected a name");
        return s.substr(start, i - start);
    }
    std::string Decode(const std::string& raw) {
        std::string out;
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '<') Fail("bare '<' in text or attribute");
            if (raw[k] != '&') {
                out += raw[k];
                continue;
            }
            size_t end = raw.find(';', k);
            if (end == std::string::npos) Fail("bare '&'");
            std::string entity = raw.substr(k + 1, end - k - 1);
            if (entity == "amp")
                out += '&';
            else if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else if (entity.size() > 1 && entity[0] == '#') {
                // "&#65;" and "&#x41;" both give 65, an 'A'. A number that stol rejects throws
                // from there, and the XmlDocument constructor catches that as well.
                long code =
                    entity[1] == 'x' ? std::stol(entity.substr(2), nullptr, 16) : std::stol(entity.substr(1));
                // A code outside ASCII becomes a single '?', while such bytes written directly in
                // the text are copied as they are.
                if (code < 128)
                    out += static_cast<char>(code);
                else
                    out += '?';
            } else
                Fail("unknown entity &" + entity + ";");
            // Leaves k on the ';' so that the loop's own step moves past the entity.
            k = end;
        }
        return out;
    }
    // Must be called with the cursor on '<', and returns with it just past the element's final
    // '>'.
    std::unique_ptr<XmlElement> Element() {
        ++i;  // '<'
        auto element = std::make_unique<XmlElement>();
        element->name = Name();
        for (;;) {
            Skip();
            if (Starts("/>")) {
                i += 2;
                return element;
            }
            if (Starts(">")) {
                ++i;
                break;
            }
            std::string key = Name();
            Skip();
            if (!Starts("=")) Fail("attribute " + key + " has no value");
            ++i;
            Skip();
            if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) Fail("attribute " + key + " is not quoted");
            char quote = s[i++];
            size_t end = s.find(quote, i);
            if (end == std::string::npos) Fail("attribute " + key + " is not closed");
            // emplace leaves an existing key alone and reports false, which is how a repeated
            // attribute is noticed.
            if (!element->attributes.emplace(key, Decode(s.substr(i, end - i))).second)
                Fail("attribute " + key + " given twice");
            i = end + 1;
        }
        // <style> holds CSS, which may carry '>' but never '<'.
        for (;;) {
            if (i >= s.size()) Fail("<" + element->name + "> is not closed");
            // Comments and closing tags also begin with '<', so they must be tested before the
            // branch that opens a child.
            if (Starts("<!--")) {
                SkipPast("-->");
            } else if (Starts("</")) {
                i += 2;
                std::string name = Name();
                if (name != element->name) Fail("</" + name + "> closes <" + element->name + ">");
                Skip();
                if (!Starts(">")) Fail("bad closing tag");
                ++i;
                return element;
            } else if (Starts("<")) {
                element->children.push_back(Element());
            } else {
                size_t end = s.find('<', i);
                if (end == std::string::npos) end = s.size();
                // Text on both sides of a child is joined: "<p>a<b/>c</p>" gives p the text "ac".
                element->text += Decode(s.substr(i, end - i));
                i = end;
            }
        }
    }

    const std::string& s;
    size_t i = 0;
};

// Visits each parent before its children, which is document order; the starting element itself is
// not visited.
void Walk(const XmlElement& e, const std::function<void(const XmlElement&)>& visit) {
    for (const auto& child : e.children) {
        visit(*child);
        Walk(*child, visit);
    }
}

}  // namespace

std::vector<const XmlElement*> XmlElement::FindAll(const std::string& key, const std::string& value) const {
    std::vector<const XmlElement*> found;
    Walk(*this, [&](const XmlElement& e) {
        // Attribute() returns an empty string for a missing key, so the count check keeps such
        // elements out of a search for an empty value.
        if (e.Attribute(key) == value && e.attributes.count(key)) found.push_back(&e);
    });
    return found;
}

std::vector<const XmlElement*> XmlElement::FindAllNamed(const std::string& name) const {
    std::vector<const XmlElement*> found;
    Walk(*this, [&](const XmlElement& e) {
        if (e.name == name) found.push_back(&e);
    });
    return found;
}

XmlDocument::XmlDocument(const std::string& text) {
    try {
        root = Parser(text).Document();
    } catch (const std::exception& e) {
        error = e.what();
        root.reset();
    }
}

}  // namespace fixtures
