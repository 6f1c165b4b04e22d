// Label placement for the pictures: where each label of a drawing's panel goes so that it
// stays inside the panel, clear of the labels placed before it and, where it can, of the marks
// it names, and the SVG text of a label placed so.
#pragma once

#include <string>
#include <vector>

namespace hsim {

// A panel of a drawing, px: its top left corner, width and height.
struct Rect {
    double x, y, w, h;
};

// A number of px for SVG attributes: two decimals, finite values only.
std::string Px(double v);

// Labels: their size, and what a text of n characters is taken to cover.
constexpr double kLabelPx = 11.0;
constexpr double kCharWidth = 0.62;  // of the font size: more than a sans-serif font's mean
constexpr double kLabelGap = 2.0;    // px kept free around a label

// A rectangle on the drawing, px.
struct Box {
    double x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    Box Grown(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
};

// The square of side 2r around a point.
Box Around(double x, double y, double r);

// Where a label goes: its text's start and baseline, the box it covers, and whether a leader
// line joins it to its mark (when it had to move away from it).
// The text is anchored at the box's side nearest the mark, so that a text narrower than
// estimated still starts next to its mark.
struct Placed {
    bool shown = false;
    double x = 0.0, y = 0.0;
    const char* anchor = "start";
    Box box{0, 0, 0, 0};
    bool leader = false;
    double fromX = 0.0, fromY = 0.0;  // the mark's centre
};

// Places labels one after another inside a panel: each takes the nearest of a set of places
// around its mark that stays inside the panel and clear of the labels placed before it,
// preferring places that cover fewer marks. A label with no such place is left out.
class Labels {
  public:
    explicit Labels(const Rect& panel) : panel(panel) {}
    void Mark(const Box& b) { marks.push_back(b); }
    Placed Place(double x, double y, double radius, const std::string& text);
    int LeftOut() const { return leftOut; }

  private:
    Rect panel;
    std::vector<Box> marks;
    std::vector<Box> taken;
    int leftOut = 0;
};

// The text of a placed label, with its leader line; nothing for a label left out.
std::string LabelText(const Placed& p, const std::string& text, const char* cls = "label");

}  // namespace hsim
