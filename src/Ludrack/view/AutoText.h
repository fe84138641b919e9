#pragma once
// One line of marked-up text at a screen position: runs cut at colour, blink and image tags,
// placed one after another with a fixed advance per byte, aligned left, right or centred.
// Tags: "</#0xAARRGGBB>" colour, "</%>" blink off, "</%N>" blink with a period of N ms (0 or
// below: no blink), "</$name>" an image's gap of 45 pixels. Anything else that looks like a tag
// stays in the text. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class CAutoText {
public:
    enum Flags { kText = 1, kBlink = 2, kImage = 8 };
    enum Alignment { kRight = 2, kCentre = 4 };

    struct Item {
        uint32_t colour = 0;
        int size = 0;
        int xOffset = 0;
        std::string text;  // image items: the image tag's name
        std::string font;
        int flags = 0;
    };

    CAutoText() = default;
    virtual ~CAutoText() { Clear(); }

    // False (and nothing else) for an empty text; otherwise lays the text out, draws it, true.
    bool SetText(int x, int y, const std::string& text, const std::string& font, int size, int alignment);
    void Clear();
    void Draw() const;

    int GetX() const { return m_nX; }
    int GetY() const { return m_nY; }
    int GetWidth() const { return m_nWidth; }
    int GetBlinkPeriod() const { return m_nBlinkPeriod; }
    const std::vector<Item>& GetItems() const { return m_vItems; }
    // The colour an item is drawn in at time now (ms).
    uint32_t DrawnColour(const Item& item, uint32_t now) const;

private:
    void Layout(const std::string& text, const std::string& font, int size);
    void EmitRun(std::string& run, uint32_t colour, int flags, const std::string& font, int size);

    int m_nX = 0;
    int m_nY = 0;
    std::vector<Item> m_vItems;
    int m_nCharAdvance = 0;
    uint32_t m_uDefaultColour = 0xFFFF0000u;
    int m_nDefaultFlags = kText;
    int m_nAlignment = 0;
    int m_nWidth = 0;
    int m_nBlinkPeriod = 500;
};
