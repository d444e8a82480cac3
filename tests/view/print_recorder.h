#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "model/text.h"
#include "view/surface.h"

// A print surface that writes down what it is asked to do: every call as a
// line ("StartDoc Tisk cest", "Text 1000,5 Auto: ABC1234", "Line 1,1-2280,1"),
// and the texts and lines of every page.  Texts are kept as UTF-8.
class CPrintRecorder : public IPrintSurface {
public:
    struct Text {
        int x, y;
        std::string text;
    };
    struct Segment {
        int x1, y1, x2, y2;
        friend bool operator==(const Segment&, const Segment&) = default;
    };
    struct Page {
        std::vector<Text> texts;
        std::vector<Segment> lines;
        // The texts written to end before an edge: x, y, the edge (and 0).
        std::vector<Segment> rightEdges;
        bool ended = false;
        // The texts written at the given y, in order.
        std::vector<std::string> TextsAt(int y) const
        {
            std::vector<std::string> out;
            for (const Text& t : texts)
                if (t.y == y)
                    out.push_back(t.text);
            return out;
        }
        // The text written at (x, y), or "<none>".
        std::string TextAt(int x, int y) const
        {
            for (const Text& t : texts)
                if (t.x == x && t.y == y)
                    return t.text;
            return "<none>";
        }
        bool HasLine(Segment s) const
        {
            for (const Segment& l : lines)
                if (l == s)
                    return true;
            return false;
        }
    };

    std::vector<std::string> calls;
    std::vector<Page> pages;
    std::string docName;
    int docsStarted = 0, docsEnded = 0;

    void SetTextColor(Rgb) override { calls.push_back("SetTextColor"); }
    void SetBkColor(Rgb) override { calls.push_back("SetBkColor"); }
    void TextOut(int x, int y, std::string_view text) override
    {
        std::string u = Cp1250ToUtf8(text);
        calls.push_back("Text " + std::to_string(x) + "," + std::to_string(y) + " " + u);
        Current().texts.push_back({x, y, u});
    }
    // Recorded as a text, with the right edge it must end before.
    void TextOutWithin(int x, int y, int right, std::string_view text) override
    {
        std::string u = Cp1250ToUtf8(text);
        calls.push_back("TextWithin " + std::to_string(x) + "," + std::to_string(y) + ".." + std::to_string(right) +
                        " " + u);
        Current().texts.push_back({x, y, u});
        Current().rightEdges.push_back({x, y, right, 0});
    }
    void MoveTo(int x, int y) override { m_x = x, m_y = y; }
    void LineTo(int x, int y) override
    {
        calls.push_back("Line " + std::to_string(m_x) + "," + std::to_string(m_y) + "-" +
                        std::to_string(x) + "," + std::to_string(y));
        Current().lines.push_back({m_x, m_y, x, y});
        m_x = x, m_y = y;
    }
    void FillRect(int, int, int, int, Rgb) override { calls.push_back("FillRect"); }
    void StartDoc(std::string_view name) override
    {
        calls.push_back("StartDoc " + std::string(name));
        docName = name;
        ++docsStarted;
    }
    void StartPage() override
    {
        calls.push_back("StartPage");
        pages.emplace_back();
        m_inPage = true;
    }
    void EndPage() override
    {
        calls.push_back("EndPage");
        if (!pages.empty())
            pages.back().ended = true;
        m_inPage = false;
    }
    void EndDoc() override
    {
        calls.push_back("EndDoc");
        ++docsEnded;
    }

    // Drawing outside a page lands on a page of its own, so a test sees it.
    Page& Current()
    {
        if (!m_inPage) {
            calls.push_back("<outside a page>");
            pages.emplace_back();
            m_inPage = true;
        }
        return pages.back();
    }

private:
    int m_x = 0, m_y = 0;
    bool m_inPage = false;
};
