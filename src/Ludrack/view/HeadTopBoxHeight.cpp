#include "Ludrack/view/HeadTopBoxHeight.h"

#include <algorithm>

#include "types/MathUtil.h"
#include "zeph_node.h"

float HeadTopBoxHeight(const zeph::CNode& node)
{
    const zeph::AxisAlignedBox& box = node.GetBoundingBox();
    if (!box.isFinite()) return 0.0f;
    // The z row of the world transform, each entry as the whole matrix works it out (the
    // rotation's entry times the scale of its column, then the position), without the rest.
    const Matrix3 rotation = QuatToMatrix(node.GetWorldRotate());
    const zeph::Vector3 scale = node.GetWorldScale();
    const float row[4] = {rotation[2][0] * scale.x, rotation[2][1] * scale.y, rotation[2][2] * scale.z,
                          node.GetWorldPos().z};
    const zeph::Vector3& lo = box.getMinimum();
    const zeph::Vector3& hi = box.getMaximum();
    float top = 0, bottom = 0;
    // The corners in the box transform's order, merged as it merges them.
    for (int corner = 0; corner < 8; ++corner) {
        const float x = (corner & 1) ? hi.x : lo.x, y = (corner & 2) ? hi.y : lo.y, z = (corner & 4) ? hi.z : lo.z;
        const float at = row[0] * x + row[1] * y + row[2] * z + row[3];
        if (corner == 0) {
            top = bottom = at;
        } else {
            bottom = std::min(bottom, at);
            top = std::max(top, at);
        }
    }
    return top - bottom;
}
