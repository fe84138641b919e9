/*
 * Turns a scene-object XML file into a tree of engine nodes. CreateSceneObjNode starts the load,
 * initRes parses the bytes when they have arrived, and BuildSceneObjects walks the elements,
 * making a node for each known kind, applying its attributes and descending into its children. The
 * file's top element makes no node of its own: its attributes land on the CObjNodeRes itself.
 * Models are created with the shared node callback, so their physics follows later, when each
 * model has loaded.
 */
#include "Ludrack/map/ObjNodeRes.h"

#include <array>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "Ludrack/map/NodeResCallback.h"
#include "core/Log.h"
#include "types/MathUtil.h"
#include "zeph_effect.h"
#include "zeph_entity.h"
#include "zeph_light.h"
#include "zeph_node_file.h"
#include "zeph_xml.h"

namespace {

// Deep enough for any tree a map needs; deeper text is refused before the parser descends.
constexpr int kMaxSceneXmlDepth = 32;
constexpr int kLoadPriority = 2;

using XmlNode = rapidxml::xml_node<char>;

// Comments and text are siblings of elements in rapidxml, so they are stepped over here. The node
// passed in is itself a candidate, and null gives null.
XmlNode* ElementFrom(XmlNode* node)
{
    while (node && node->type() != rapidxml::node_element) node = node->next_sibling();
    return node;
}

std::string Name(const XmlNode* element) { return std::string(element->name(), element->name_size()); }

// Null means the attribute is missing, which differs from an empty text: MakeNode uses this to
// choose between a plain node and one made from a path.
const char* Attr(XmlNode* element, const char* name)
{
    rapidxml::xml_attribute<char>* a = element->first_attribute(name);
    return a ? a->value() : nullptr;
}

// The attribute's text, "" when it is missing.
std::string AttrText(XmlNode* element, const char* name)
{
    const char* value = Attr(element, name);
    return value ? value : "";
}

zeph::ColourValue Colour(const std::string& text)
{
    const std::array<float, 4> c = ParseVec4(text);
    return zeph::ColourValue(c[0], c[1], c[2], c[3]);
}

// The node an element below the top makes, or null when it builds nothing.
ref_ptr<zeph::CNode> MakeNode(XmlNode* element, const char* path)
{
    const std::string kind = Name(element);
    if (kind == "node") return path ? zeph::CreateNode(path) : zeph::CreateNode();
    if (kind == "model") {
        // The callback is what later gives the model its physics node; effects below pass null
        // because they need none. A missing path becomes an empty text rather than a null pointer.
        ref_ptr<zeph::CEntity> model = zeph::CreateEntity(path ? path : "", kLoadPriority, GetNodeResCallback());
        if (model) model->SetPerfLevel(ParseInt(AttrText(element, "PerfLevel")));
        return model.get();
    }
    if (kind == "effect") {
        ref_ptr<zeph::CEffect> effect = zeph::CreateEffect(path ? path : "", kLoadPriority, nullptr);
        if (effect) effect->SetPerfLevel(ParseInt(AttrText(element, "PerfLevel")));
        return effect.get();
    }
    if (kind == "light") {
        ref_ptr<zeph::CLight> light = zeph::CreateLight(zeph::LIGHT_POINT);
        light->SetDiffuseColour(Colour(AttrText(element, "DiffuseColour")));
        // A light without a Radius gets 0, since atof reads an empty text as 0.
        light->SetAttenuation(static_cast<float>(std::atof(AttrText(element, "Radius").c_str())), 0.0f, 1.0f, 1.0f);
        return light.get();
    }
    return nullptr;
}

// Attributes are applied in file order, so if a name occurs twice the later value is set last.
void ApplyAttributes(XmlNode* element, zeph::CNode* node)
{
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    for (rapidxml::xml_attribute<char>* a = element->first_attribute(); a; a = a->next_attribute()) {
        const std::string name(a->name(), a->name_size());
        const std::string value(a->value(), a->value_size());
        if (name == "pos") {
            node->SetPos(ParseVec3(value, zeph::Vector3(0, 0, 0)));
        } else if (name == "scale") {
            node->SetScale(ParseVec3(value, zeph::Vector3(1, 1, 1)));
        } else if (name == "rotate") {
            // The file gives degrees and the node takes radians: 180 becomes about 3.1416.
            const zeph::Vector3 deg = ParseVec3(value, zeph::Vector3(0, 0, 0));
            node->SetRotate(deg.x * kDegToRad, deg.y * kDegToRad, deg.z * kDegToRad);
        } else if (name == "probeMask") {
            node->SetProbeMask(ParseUInt(value), false);
        } else if (name == "color") {
            node->SetColor(Colour(value), false);
        } else {
            // Every name not matched above ends up here, including path, PerfLevel and Radius,
            // although MakeNode has already read those. They stay readable as user data under
            // their own names.
            node->SetUserDataStr(name.c_str(), value.c_str());
        }
    }
}

}  // namespace

// Handles siblings in a loop and children by recursion, whose depth is bounded by the nesting
// limit given to the parser. For a top element holding a model that holds a light, the model goes
// under parent and the light under the model.
void BuildSceneObjects(XmlNode* element, zeph::CNode* parent, bool top)
{
    for (element = ElementFrom(element); element; element = ElementFrom(element->next_sibling())) {
        const char* path = Attr(element, "path");
        ref_ptr<zeph::CNode> made = top ? nullptr : MakeNode(element, path);
        zeph::CNode* node = top ? parent : made.get();
        // An element of an unknown kind is skipped with its whole subtree; its children are not
        // moved up to the parent.
        if (!node) continue;
        ApplyAttributes(element, node);
        if (!top) parent->AddChild(node);
        BuildSceneObjects(element->first_node(), node, false);
    }
}

CObjNodeRes::~CObjNodeRes() { RemoveAllChildren(); }

bool CObjNodeRes::initRes()
{
    const ref_ptr<FileMemStream>& data = getResData();
    if (data) {
        // Declared before the document so that it is destroyed after it: rapidxml nodes point into
        // the parsed text instead of copying it. The tree must therefore be built before this
        // block ends.
        std::vector<char> buffer;
        rapidxml::xml_document<char> doc;
        if (zeph::ParseXmlText(data->Data(), static_cast<size_t>(data->Size()), kMaxSceneXmlDepth, "scene-object file",
                               getUrl(), buffer, doc))
            BuildSceneObjects(doc.first_node(), this, true);
    }
    releaseResData();
    return false;
}

void CObjNodeRes::Process(unsigned int elapsedMs)
{
    // The flag is set once and not cleared again, so after the first ready frame isReady is no
    // longer asked.
    if (!m_bReady && isReady()) m_bReady = 1;
    zeph::CNode::Process(elapsedMs);
}

ref_ptr<CObjNodeRes> CreateSceneObjNode(const String& file, zeph::IResCallback* callback)
{
    if (!IsNonEmptyString(file)) return nullptr;
    ref_ptr<CObjNodeRes> node(new CObjNodeRes());
    // Null is also returned when the load cannot be started; the local reference then lets the new
    // node go.
    if (!node->load(file.c_str(), kLoadPriority, callback, false)) return nullptr;
    return node;
}

bool IsNonEmptyString(const String& text) { return !text.Equals(String()); }
