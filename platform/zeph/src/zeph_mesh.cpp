/*
 * Loads mesh XML and hands the parsed tree to the system's resource callback, after turning hex
 * text in RawData elements into bytes. It also keeps one shared GPU program per URL.
 */
#include "zeph_mesh.h"

#include <map>

#include "zeph_log.h"
#include "zeph_model_file.h"
#include "zeph_system.h"
#include "zeph_xml.h"

namespace zeph {

namespace {
// A mesh file holds its rigid bodies at most four levels below its top element.
constexpr int kMaxMeshXmlDepth = 8;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Binary data is written as hex digits in the file; the resource callback gets the bytes as the
// element's value. False for an odd count or a character that is neither a digit nor a blank.
bool DecodeRawData(rapidxml::xml_node<>* node, rapidxml::xml_document<>& doc)
{
    // Walks the siblings here and recurses into children, so nesting depth sets the stack use; the
    // parser's depth limit bounds it.
    for (; node; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) continue;
        if (std::string(node->name(), node->name_size()) == "RawData") {
            const char* text = node->value();
            const size_t size = node->value_size();
            // The document's pool owns the bytes, so they live as long as the tree. Two digits
            // make a byte, so half the text length is enough.
            char* bytes = size ? doc.allocate_string(nullptr, size / 2 + 1) : nullptr;
            size_t n = 0;
            // Holds the first digit of a pair, or -1 between pairs: "0A ff" gives the bytes 10 and
            // 255, while "0A f" leaves a digit pending and fails.
            int high = -1;
            for (size_t i = 0; i < size; ++i) {
                if (IsBlank(text[i])) continue;
                const int digit = HexDigit(text[i]);
                if (digit < 0) return false;
                if (high < 0) {
                    high = digit;
                } else {
                    bytes[n++] = static_cast<char>(high * 16 + digit);
                    high = -1;
                }
            }
            if (high >= 0) return false;
            // The length is passed explicitly because the bytes may contain zeros and have no
            // terminator.
            node->value(bytes ? bytes : node->value(), n);
        }
        if (!DecodeRawData(node->first_node(), doc)) return false;
    }
    return true;
}

std::map<std::string, ref_ptr<CGpuProgram>>& Programs()
{
    static std::map<std::string, ref_ptr<CGpuProgram>> programs;
    return programs;
}
}  // namespace

ref_ptr<CGpuProgram> CreateGpuProgram(const char* url)
{
    if (!url || !*url) return nullptr;
    // Indexing adds an empty slot for a new URL, and the reference lets the next line fill it in
    // the map. Later calls return the same program.
    ref_ptr<CGpuProgram>& slot = Programs()[url];
    if (!slot) slot = new CGpuProgram(url);
    return slot;
}

// Drops only the map's holds; a program referenced elsewhere lives on, but the next request for
// its URL creates a new one.
void ClearGpuPrograms() { Programs().clear(); }

CMesh::~CMesh()
{
    // Set only when loadXml delivered a tree, so each release goes to the callback that received
    // this mesh.
    if (m_pXmlCallback) m_pXmlCallback->OnResourceRelease(this);
}

bool CMesh::loadXml()
{
    ref_ptr<FileMemStream> data = ReadEngineFile(m_strURL);
    if (!data) {
        EngineLog("engine file not found: %s", m_strURL.c_str());
        return false;
    }
    // Declared before doc so that it is destroyed after it, as the parsed nodes can point into
    // this text.
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    if (!ParseXmlText(data->Data(), static_cast<size_t>(data->Size()), kMaxMeshXmlDepth, "engine file", m_strURL,
                      buffer, doc))
        return false;
    rapidxml::xml_node<>* top = doc.first_node();
    if (!top || !DecodeRawData(top->first_node(), doc)) {
        EngineLog("engine file refused: %s has no top element or bad RawData", m_strURL.c_str());
        return false;
    }
    IResourceCallback* callback = GetSystem() ? GetSystem()->GetResourceCallback() : nullptr;
    if (callback) {
        m_pXmlCallback = callback;
        // The tree dies when this function returns, so the callback must copy whatever it wants to
        // keep.
        callback->OnResourceXml(this, top);
    }
    finish(RES_STATE_LOADED);
    return true;
}

std::vector<CSubMesh>& CMesh::GetSubMeshes(int lod)
{
    if (lod < 0 || lod >= GetLodCount()) {
        // Callers get a modifiable reference and may have added to the shared empty list, so it is
        // cleared each time.
        m_vNone.clear();
        return m_vNone;
    }
    return m_vLods[static_cast<size_t>(lod)];
}

}  // namespace zeph
