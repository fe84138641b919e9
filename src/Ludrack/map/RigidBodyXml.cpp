/*
 * Reads rigid bodies out of a mesh's XML and ties their lifetime to the mesh resource. The XML
 * notice builds up to two entries, a convex shape or capsule and a second capsule, and stores them
 * as one record in the resource's user data; the release notice frees that record. Code that needs
 * the shapes borrows the record through GetRigidBodyRecord and must not keep the pointer past the
 * mesh's release.
 */
#include "Ludrack/map/RigidBodyXml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "types/MathUtil.h"

namespace {

// A null node gives null, so callers can chain lookups and test only the final attribute.
const char* Attr(rapidxml::xml_node<char>* node, const char* name)
{
    rapidxml::xml_attribute<char>* a = node ? node->first_attribute(name) : nullptr;
    return a ? a->value() : nullptr;
}

// A copy of exactly length bytes of the RawData element's value; refused (null) when the
// element is missing or length is negative or longer than the value.
uint8_t* CopyRawData(rapidxml::xml_node<char>* parent, int& length)
{
    rapidxml::xml_node<char>* raw = parent ? parent->first_node("RawData") : nullptr;
    const char* text = Attr(raw, "length");
    if (!text) return nullptr;
    length = ParseInt(text);
    // The stated length may be shorter than the value but not longer: with 10 bytes present, 8
    // copies the first 8 and 12 is refused.
    if (length < 0 || static_cast<size_t>(length) > raw->value_size()) {
        LogPrintf(LOG_MAIN, LOG_ERR, "RawData length %d refused: the value holds %zu bytes", length,
                  raw->value_size());
        return nullptr;
    }
    // A length of 0 still gets one byte, which stays unset, so that the result is not null and
    // does not count as a refusal.
    auto* bytes = new uint8_t[length > 0 ? length : 1];
    if (length > 0) std::memcpy(bytes, raw->value(), static_cast<size_t>(length));
    return bytes;
}

RigidBodyEntry* ReadConvex(rapidxml::xml_node<char>* body)
{
    rapidxml::xml_node<char>* vertices = body->first_node("Vertices");
    rapidxml::xml_node<char>* indices = body->first_node("Indices");
    const char* stride = Attr(vertices, "stride");
    const char* size = Attr(indices, "size");
    // Tested before anything is allocated, so this return has nothing to free. A missing Vertices
    // or Indices element ends here too, because its attribute reads as null.
    if (!stride || !size) return nullptr;
    int vertexLength = 0;
    int indexLength = 0;
    uint8_t* vertexBytes = CopyRawData(vertices, vertexLength);
    // The indices are copied only when the vertices were, so one null test covers both failures;
    // deleting a null array does nothing.
    uint8_t* indexBytes = vertexBytes ? CopyRawData(indices, indexLength) : nullptr;
    if (!indexBytes) {
        delete[] vertexBytes;
        return nullptr;
    }
    ref_ptr<zeph::RigidConvex> convex(new zeph::RigidConvex());
    convex->m_nStride = ParseInt(stride);
    convex->m_nVertexLength = vertexLength;
    // From here the convex holds both arrays, and this method no longer frees them.
    convex->m_pVertices = vertexBytes;
    convex->m_nIndexSize = ParseInt(size);
    convex->m_nIndexLength = indexLength;
    convex->m_pIndices = indexBytes;
    RigidBodyEntry* entry = NewRigidBodyEntry();
    entry->m_nKind = RigidBodyEntry::KIND_CONVEX;
    entry->SetRes(convex);
    return entry;
}

// "%f,%f,%f,%f"; numbers that are missing read as 0.
void ReadPoint(const char* text, float* point)
{
    // sscanf leaves the numbers it does not reach untouched, so they are cleared first: "1,2"
    // gives 1, 2, 0, 0.
    point[0] = point[1] = point[2] = point[3] = 0.0f;
    if (text) std::sscanf(text, "%f,%f,%f,%f", &point[0], &point[1], &point[2], &point[3]);
}

RigidBodyEntry* ReadCapsule(rapidxml::xml_node<char>* body)
{
    const char* v0 = Attr(body, "Vertex0");
    const char* v1 = Attr(body, "Vertex1");
    const char* radius = Attr(body, "Radius");
    // All three attributes are required; an empty or unreadable radius is still accepted and
    // becomes 0.
    if (!v0 || !v1 || !radius) return nullptr;
    ref_ptr<zeph::RigidCapsule> capsule(new zeph::RigidCapsule());
    ReadPoint(v0, capsule->m_vPoint0);
    ReadPoint(v1, capsule->m_vPoint1);
    capsule->m_fRadius = static_cast<float>(std::atof(radius));
    RigidBodyEntry* entry = NewRigidBodyEntry();
    entry->m_nKind = RigidBodyEntry::KIND_CAPSULE;
    entry->SetRes(capsule);
    return entry;
}

// The body "RigidBody0" of the element, when its type is one of the allowed shapes.
RigidBodyEntry* ReadBody(rapidxml::xml_node<char>* bodies, bool convexAllowed)
{
    rapidxml::xml_node<char>* body = bodies ? bodies->first_node("RigidBody0") : nullptr;
    const char* type = Attr(body, "type");
    // Covers a missing element, a missing body and a missing type alike, since each of them leads
    // to a null type.
    if (!type) return nullptr;
    // A body in the second element skips this test and can only become a capsule.
    if (convexAllowed && WildcardMatch("ShapeConvexVertices", type)) return ReadConvex(body);
    if (WildcardMatch("ShapeCapsule", type)) return ReadCapsule(body);
    return nullptr;
}

void FreeEntry(RigidBodyEntry* entry)
{
    if (!entry) return;
    entry->Reset();
    delete entry;
}

}  // namespace

RigidBodyEntry* NewRigidBodyEntry() { return new RigidBodyEntry(); }

RigidBodyRecord* ReadRigidBodies(rapidxml::xml_node<char>* root)
{
    if (!root) return nullptr;
    // The two elements are read independently, so a record may hold just one entry. Users must
    // test the pointer they need, as the node callback does with the first.
    RigidBodyEntry* first = ReadBody(root->first_node("RigidBodies"), true);
    RigidBodyEntry* second = ReadBody(root->first_node("RigidBodies1"), false);
    if (!first && !second) return nullptr;
    return new RigidBodyRecord{first, second};
}

void FreeRigidBodyRecord(RigidBodyRecord* record)
{
    if (!record) return;
    FreeEntry(record->m_pFirst);
    FreeEntry(record->m_pSecond);
    delete record;
}

void CResourceCallback::OnResourceXml(zeph::CResource* resource, rapidxml::xml_node<char>* root)
{
    if (!resource) return;
    // An XML without usable bodies leaves a record hung earlier as it is.
    if (RigidBodyRecord* record = ReadRigidBodies(root)) {
        // A second XML for one resource replaces the first record.
        FreeRigidBodyRecord(static_cast<RigidBodyRecord*>(resource->getResUserData()));
        resource->setResUserData(record);
    }
}

void CResourceCallback::OnResourceRelease(zeph::CResource* resource)
{
    if (!resource) return;
    FreeRigidBodyRecord(static_cast<RigidBodyRecord*>(resource->getResUserData()));
    // Cleared so that a second release, or a later XML for the same resource, does not free the
    // record again.
    resource->setResUserData(nullptr);
}

CResourceCallback* GetResourceCallbackInstance()
{
    // Made on the first call and kept until the program ends, so the pointer given to the engine
    // stays valid and needs no matching destroy call.
    static CResourceCallback instance;
    return &instance;
}

const RigidBodyRecord* GetRigidBodyRecord(const zeph::CResource* mesh)
{
    // The cast relies on the user data of a mesh being set by this callback alone; anything else
    // stored there would be read as a record.
    return mesh ? static_cast<const RigidBodyRecord*>(mesh->getResUserData()) : nullptr;
}
