#pragma once
// One reader for the GUI's XML files (configuration, imagesets): read through the GUI's file
// source, depth-checked, parsed; the root element of the expected name or null with a log line.
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <vector>

namespace Tessaryn {

// buffer and doc hold the parsed text and must outlive the returned node.
rapidxml::xml_node<>* ReadGuiXml(const std::string& file, const char* rootName, const char* what,
                                 std::vector<char>& buffer, rapidxml::xml_document<>& doc);

// An attribute's value or null.
const char* XmlAttr(rapidxml::xml_node<>* node, const char* name);

}  // namespace Tessaryn
