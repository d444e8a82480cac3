#pragma once
#include <cstdint>
#include <string_view>

// A colour as an RGB triple.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What the list drawing needs of a drawing surface: device pixels, origin at
// the top left, y downwards; the surface's own font and a one-pixel black pen.
// Texts are Windows-1250 bytes; the surface turns them into its own text.
// Text is written opaque: on a box of the current background colour.
class IDrawSurface {
public:
    virtual ~IDrawSurface() = default;
    virtual void SetTextColor(Rgb colour) = 0;
    virtual void SetBkColor(Rgb colour) = 0;
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // A text at (x, y) that must end before x = right: written as TextOut
    // writes it when it fits, otherwise in a font made smaller until it
    // fits (its box then ends at right).
    virtual void TextOutWithin(int x, int y, int right, std::string_view text) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // A filled area from (left, top) up to but not including (right, bottom).
    virtual void FillRect(int left, int top, int right, int bottom, Rgb colour) = 0;
};

// A print job: a named document of pages drawn in printer device units.
class IPrintSurface : public IDrawSurface {
public:
    virtual void StartDoc(std::string_view name) = 0;
    virtual void StartPage() = 0;
    virtual void EndPage() = 0;
    virtual void EndDoc() = 0;
};

// A surface that draws nothing, for measuring the drawing code itself.
class CNullSurface : public IPrintSurface {
public:
    void SetTextColor(Rgb) override {}
    void SetBkColor(Rgb) override {}
    void TextOut(int, int, std::string_view) override {}
    void TextOutWithin(int, int, int, std::string_view) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void FillRect(int, int, int, int, Rgb) override {}
    void StartDoc(std::string_view) override {}
    void StartPage() override {}
    void EndPage() override {}
    void EndDoc() override {}
};
