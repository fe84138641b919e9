#pragma once
// The layer's own text formats for engine data (role models, skeletons, animations, effects,
// entity models, the role-configuration list). All of them share one small grammar:
//
//   ; a comment line (also "#"); blank lines are skipped
//   [section]            a section header; the name may hold blanks ("[socket v_hit]")
//   key = value          an entry of the current section; blanks around key and value are trimmed
//
// An entry before the first section, a line that is neither a header nor "key = value", an
// empty key, a key given twice in one section, a section given twice, a line longer than 1023
// characters or a file larger than 1 MiB makes the whole file malformed: it is refused with a
// log line naming the file and the line, and nothing of it is used.
//
// Files are named relative to the engine data folder "data/engine" and read from the pack of
// that name (in loose-files mode from the folder on disk first). A name may start with
// "data/engine/"; backslashes count as "/"; a name that leaves the engine folder once normalised
// is refused.
//
// The formats (every number is decimal; vectors are three numbers separated by blanks;
// angles are degrees; times are milliseconds):
//
// Role model (".role"), the main component of a role:
//   [role]      skeleton = <skeleton file>      optional
//               box = minX minY minZ maxX maxY maxZ   optional; the role's local box
//               renderables = name name ...    optional; renderable group 0
//               renderables2 = name name ...   optional; renderable group 1
//   [socket NAME]  bone = <bone name>   optional; the socket follows that bone of the skeleton
//                  offset = x y z       optional, default 0 0 0 (from the bone or the role)
//                  rotate = x y z       optional, degrees
//   [animations]   <animation name or action id> = <animation file>   optional
//   [material NAME]  <parameter> = <text>   optional; initial material parameters (texts)
//                                           of the renderable NAME
// Skeleton (".ske"):
//   [skeleton]  name = <text>   optional
//   [bone NAME] parent = <bone>  optional (must be an earlier bone); offset = x y z
// Animation (".ani"):
//   [animation] name = <text>  optional; duration = <ms, 1 or more>  required
//               loops = <n>    optional: the animation's own setting, 0 = for ever (default 1)
//   [key NAME]  time = <ms, 1 up to the duration>   a named key point
// Effect (".eff"):
//   [effect]    life = <ms of one play; 0 = no end>  required
//               loops = <n>   optional: plays, 0 = for ever (default 1)
//               box = minX minY minZ maxX maxY maxZ   optional
// Entity model (any name):
//   [model]     box = ...   optional; renderables = name ...  optional
//               mesh = <mesh XML file>   optional; the model's mesh resource (below)
// Node file (any name), a plain scene node:
//   [node]      box = ...   optional; the node's local box
// Mesh XML file (named like the other files): XML whose top element (any name) holds the mesh's
// descriptions, at most eight levels deep. The top element is handed to the system's resource
// callback when the mesh loads. Binary data sits in elements named "RawData", written as hex
// digits (two per byte, blanks and line breaks between them allowed); the callback sees each
// RawData element's value as those bytes (value() and value_size()). The rigid bodies:
//   <mesh>
//     <RigidBodies><RigidBody0 type="ShapeConvexVertices">
//       <Vertices stride="12"><RawData length="96">hex bytes</RawData></Vertices>
//       <Indices size="2"><RawData length="72">hex bytes</RawData></Indices>
//     </RigidBody0></RigidBodies>
//     <RigidBodies1><RigidBody0 type="ShapeCapsule" Vertex0="x,y,z,w" Vertex1="x,y,z,w" Radius="r"/>
//     </RigidBodies1>
//   </mesh>
// Vertices are little-endian floats (x, y, z first in each stride), indices little-endian 16-bit.
// Role-configuration list ("roleconfig.ini"):
//   [role ID]   model = <role model file>     a role configuration and its main component
//   [config ID] role = <role configuration id>
//               var.KEY = <int>    role variables set on a role made from this item, in file order
#include <map>
#include <string>
#include <vector>

#include "types/Referenced.h"
#include "types/Stream.h"
#include "zeph_math_bridge.h"

namespace zeph {

class CModelFile {
public:
    struct Entry {
        std::string key;
        std::string value;
        int line;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;  // in file order
        const Entry* find(const std::string& key) const;
    };

    // Parses the text; false (and a log line naming what and the line) for a malformed text.
    // On failure the object holds no sections.
    bool Parse(const std::string& text, const std::string& fileName);
    // Reads and parses an engine data file (see above). False when it is missing or malformed.
    bool Load(const std::string& fileName);

    const std::string& GetFileName() const { return m_strFile; }
    const std::vector<Section>& GetSections() const { return m_vSections; }
    const Section* FindSection(const std::string& name) const;

private:
    std::string m_strFile;
    std::vector<Section> m_vSections;
};

// Value readers that refuse malformed text (false, a log line naming file, line and key).
bool ParseModelInt(const CModelFile& file, const CModelFile::Entry& entry, long long minimum, long long maximum,
                   long long& out);
bool ParseModelVector(const CModelFile& file, const CModelFile::Entry& entry, Vector3& out);
bool ParseModelBox(const CModelFile& file, const CModelFile::Entry& entry, AxisAlignedBox& out);

// The bytes of an engine data file named as above; null when missing or refused.
ref_ptr<FileMemStream> ReadEngineFile(const std::string& fileName);
// The name with a leading "data/engine/" dropped, normalised by the path check below the engine
// folder; empty when it leaves that folder (or is empty).
std::string EngineFileName(const std::string& fileName);

}  // namespace zeph
