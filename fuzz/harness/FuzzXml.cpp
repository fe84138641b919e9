/*
 * Judges an XML reader from outside: one check searches the engine log for its refusals, the other
 * parses the accepted text again with rapidxml and measures how deep its elements nest.
 */
#include "FuzzXml.h"

#include <rapidxml/rapidxml.hpp>

#include <utility>
#include <vector>

#include "FuzzHarness.h"
#include "zeph_log.h"

namespace fuzz {

bool XmlParsed(const char* what, const std::string& file)
{
    // For "Map" and "a.xml" a match reads "Map refused: a.xml is not well-formed".
    const std::string refused = std::string(what) + " refused: " + file;
    for (const char* why : {" is nested too deeply", " holds a document type declaration", " is not well-formed"})
        if (zeph::EngineLogContains(refused + why)) return false;
    return true;
}

void CheckAcceptedXmlDepth(std::string_view text, int limit, const char* reader)
{
    // rapidxml writes into the text it parses and needs a closing zero, hence a copy; the nodes
    // point into it, so it must outlive doc.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error& error) {
        Finding("%s accepted a text the XML parser refuses (%s)", reader, error.what());
    }
    // Walked with a list of its own, not by recursion.
    std::vector<std::pair<rapidxml::xml_node<>*, int>> open;
    for (rapidxml::xml_node<>* n = doc.first_node(); n; n = n->next_sibling()) open.emplace_back(n, 1);
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        // Text counts as content: with a limit of 3, an empty element at depth 4 passes, but one
        // holding text there is a finding.
        const bool holds = node->first_node() != nullptr;
        if (depth > (holds ? limit : limit + 1))
            Finding("%s accepted a text nested %d deep (an element %s), past its limit of %d", reader, depth,
                    holds ? "holding more" : "holding nothing", limit);
        for (rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element) open.emplace_back(child, depth + 1);
    }
}

}  // namespace fuzz
