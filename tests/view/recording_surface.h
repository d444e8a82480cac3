/*
 * Turns each drawing call into a string, so a test can compare what a view drew, and in what
 * order, with expected lines. The static helpers build a line without recording it, and the
 * overrides append what their helper returns to calls. Since both sides can use the same helpers,
 * a change of wording here does not break expectations built with them.
 */
#pragma once
#include <string>
#include <vector>

#include "model/text.h"
#include "view/surface.h"

// A drawing surface that writes down every call as a line of text, with the
// texts in UTF-8 so that failures are readable.
class CRecordingSurface : public IDrawSurface {
public:
    // Grows in call order and is not cleared here, so a surface used for two drawings holds the
    // lines of both.
    std::vector<std::string> calls;

    static std::string Colour(Rgb c)
    {
        return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
    }
    // Expects UTF-8, since only the overrides convert from Windows-1250.
    static std::string Text(int x, int y, const std::string& utf8)
    {
        return "Text " + std::to_string(x) + "," + std::to_string(y) + " '" + utf8 + "'";
    }
    static std::string TextWithin(int x, int y, int right, const std::string& utf8)
    {
        return "TextWithin " + std::to_string(x) + "," + std::to_string(y) + ".." + std::to_string(right) + " '" +
               utf8 + "'";
    }
    static std::string Move(int x, int y) { return "MoveTo " + std::to_string(x) + "," + std::to_string(y); }
    static std::string Line(int x, int y) { return "LineTo " + std::to_string(x) + "," + std::to_string(y); }
    static std::string TextColour(Rgb c) { return "TextColor " + Colour(c); }
    static std::string BkColour(Rgb c) { return "BkColor " + Colour(c); }
    // Edges 1, 2, 3, 4 in pure red give "Fill 1,2,3,4 (255,0,0)".
    static std::string Fill(int l, int t, int r, int b, Rgb c)
    {
        return "Fill " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
               std::to_string(b) + " " + Colour(c);
    }

    void SetTextColor(Rgb c) override { calls.push_back(TextColour(c)); }
    void SetBkColor(Rgb c) override { calls.push_back(BkColour(c)); }
    void TextOut(int x, int y, std::string_view text) override { calls.push_back(Text(x, y, Cp1250ToUtf8(text))); }
    void TextOutWithin(int x, int y, int right, std::string_view text) override
    {
        calls.push_back(TextWithin(x, y, right, Cp1250ToUtf8(text)));
    }
    void MoveTo(int x, int y) override { calls.push_back(Move(x, y)); }
    void LineTo(int x, int y) override { calls.push_back(Line(x, y)); }
    void FillRect(int l, int t, int r, int b, Rgb c) override { calls.push_back(Fill(l, t, r, b, c)); }
};
