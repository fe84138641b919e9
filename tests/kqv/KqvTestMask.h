#pragma once
// Masks for the navigation tests, drawn as text: one string per row, row 0 first ('#' blocked).
#include "kqv.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

struct MaskDrawing {
    float originX = 0, originY = 0, cellSize = 1;
    std::vector<std::string> rows;
};

inline std::vector<SRtsNode> NodesOf(const MaskDrawing& d)
{
    std::vector<SRtsNode> nodes;
    for (size_t r = 0; r < d.rows.size(); ++r)
        for (size_t c = 0; c < d.rows[r].size(); ++c)
            nodes.push_back({ static_cast<int>(c), static_cast<int>(r), d.rows[r][c] == '#' ? 0.0f : 1.0f });
    return nodes;
}

inline IMaskData* LoadDrawing(const MaskDrawing& d)
{
    const std::vector<SRtsNode> nodes = NodesOf(d);
    return IMaskData::LoadMaskData(d.originX, d.originY, d.cellSize, static_cast<float>(d.rows.at(0).size()),
        static_cast<float>(d.rows.size()), nodes.data(), static_cast<unsigned>(nodes.size()));
}

// The mask file's text for a drawing.
inline std::string MaskText(const MaskDrawing& d)
{
    std::ostringstream out;
    out << d.originX << ' ' << d.originY << ' ' << d.cellSize << ' ' << d.rows.at(0).size() << ' ' << d.rows.size()
        << '\n';
    for (const SRtsNode& n : NodesOf(d))
        out << n.nColumn << ' ' << n.nRow << ' ' << n.fWalkable << '\n';
    return out.str();
}

// Reads mask text the way the module's loader does: five floats, then every line that yields
// "%d %d %f"; other lines are skipped.
inline IMaskData* LoadMaskText(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    float p[5];
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "%f %f %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4]) != 5)
        return nullptr;
    std::vector<SRtsNode> nodes;
    while (std::getline(in, line)) {
        SRtsNode n;
        if (std::sscanf(line.c_str(), "%d %d %f", &n.nColumn, &n.nRow, &n.fWalkable) == 3)
            nodes.push_back(n);
    }
    return IMaskData::LoadMaskData(p[0], p[1], p[2], p[3], p[4], nodes.data(), static_cast<unsigned>(nodes.size()));
}

// A point lies on a walkable cell, and so does every sample of the segment to the next point.
inline bool SegmentWalkable(const IMaskData& mask, float x1, float y1, float x2, float y2)
{
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        if (!mask.IsValidPlace(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, 0.0f))
            return false;
    }
    return true;
}
