#pragma once
// A strict little XML reader for the pages the game writes: it refuses what a browser's XHTML
// parser refuses (an unclosed or crossed tag, an unquoted or repeated attribute, a bare '&' or
// '<', an unknown entity, text after the root) and keeps the element tree for the tests to read.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;
    std::string text;  // the element's own text, entities decoded

    std::string Attribute(const std::string& key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
    // Every element below this one (in document order) that has `key` set to `value`.
    std::vector<const XmlElement*> FindAll(const std::string& key, const std::string& value) const;
    std::vector<const XmlElement*> FindAllNamed(const std::string& name) const;
};

class XmlDocument {
public:
    // Parses `text`; Error() is empty when it is well-formed.
    explicit XmlDocument(const std::string& text);

    const std::string& Error() const { return error; }
    const XmlElement* Root() const { return root.get(); }

private:
    std::unique_ptr<XmlElement> root;
    std::string error;
};

}  // namespace fixtures
