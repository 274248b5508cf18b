// Draws the program's user-interface images (logos, toolbar icons, pin
// shapes, the Getting Started slides) into a resource folder. Run by the build, so the images come from
// this source and nothing else:  draw_images <Resources folder>
//
// Toolbar icons are 20 x 20. An "_on" icon is drawn in the theme's blue, an
// "_off" icon (and every plain icon) in the theme's dark grey. The pin mask
// carries the pin's shape in its alpha channel and its shading in its red
// channel; the pin border is the outline drawn over the tinted pin.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(0x14, 0x78, 0xC2); // theme BlueText
const QColor kGrey(0x29, 0x29, 0x29); // theme GeneralText
const QColor kSun(0xF5, 0xA6, 0x23);
// The coordinates in the icon tables are written for this canvas, so changing the size alone would
// not scale the drawings.
const int kIcon = 20;

using TDraw = std::function<void(QPainter&, const QColor&)>;

// A new QImage holds undefined pixels, so it must be filled before painting. The format is not
// premultiplied, which lets DrawPinMask store red independently of alpha.
QImage NewImage(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    return Image;
}

// Round caps reach half the pen's width past each end: a line starting at 2.5 with the default
// width begins at 1.7, so end points need that margin from the canvas edge.
QPen Stroke(const QColor& Color, qreal Width = 1.6)
{
    QPen Pen(Color, Width);
    Pen.setCapStyle(Qt::RoundCap);
    Pen.setJoinStyle(Qt::RoundJoin);
    return Pen;
}

// Runs from the tip up the left side, over the head and down the right side. PinPath(5, 2, 10, 16)
// has radius 5, its head's centre at (10, 7) and its tip at (10, 18).
QPainterPath PinPath(qreal Left, qreal Top, qreal Width, qreal Height)
{
    // A round head over a point: the tip is the middle of the bottom edge.
    const qreal R = Width / 2;
    const qreal Cx = Left + R;
    const qreal Cy = Top + R;
    QPainterPath Path;
    Path.moveTo(Cx, Top + Height);
    // The control points mirror those of the closing curve about Cx, which keeps the pin
    // symmetric.
    Path.cubicTo(Cx - R * 0.35, Top + Height - R * 0.9, Left, Cy + R * 0.75, Left, Cy);
    // Qt counts angles counter-clockwise from the right, so 180 is the head's left end and a sweep
    // of -180 passes over the top to the right end. The box is Width on both sides, so the head
    // stays round whatever the height.
    Path.arcTo(QRectF(Left, Top, Width, Width), 180, -180);
    Path.cubicTo(Left + Width, Cy + R * 0.75, Cx + R * 0.35, Top + Height - R * 0.9, Cx, Top + Height);
    Path.closeSubpath();
    return Path;
}

// The rays end at 1.85 radii and the pen adds another 0.11, so the canvas needs about 1.96 radii
// on each side of Centre. Leaves the painter without a pen and with Color as its brush, so a
// caller that draws on must set its own.
void DrawSun(QPainter& P, QPointF Centre, qreal Radius, const QColor& Color)
{
    P.setPen(Stroke(Color, Radius * 0.22));
    for (int i = 0; i < 8; ++i) {
        // Eight rays, 45 degrees apart.
        const double A = i * M_PI / 4;
        P.drawLine(
            QPointF(Centre.x() + std::cos(A) * Radius * 1.35, Centre.y() + std::sin(A) * Radius * 1.35),
            QPointF(Centre.x() + std::cos(A) * Radius * 1.85, Centre.y() + std::sin(A) * Radius * 1.85));
    }
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawEllipse(Centre, Radius, Radius);
}

// The dot sits on the centre of the head, (5 + 5, 2 + 5). The pen is still set when it is drawn,
// so it grows from radius 1.8 to 2.5.
void DrawPinIcon(QPainter& P, const QColor& C)
{
    P.setPen(Stroke(C, 1.4));
    P.setBrush(Qt::NoBrush);
    P.drawPath(PinPath(5, 2, 10, 16));
    P.setBrush(C);
    P.drawEllipse(QPointF(10, 7), 1.8, 1.8);
}

// One panel is the bare box, two add the vertical divider, three also split the right half, and
// four split both halves. The dividers cross at (10, 10), the middle of the box.
void DrawPanels(QPainter& P, const QColor& C, int Count)
{
    P.setPen(Stroke(C, 1.4));
    P.setBrush(Qt::NoBrush);
    const QRectF Box(2.5, 3.5, 15, 13);
    P.drawRoundedRect(Box, 1.5, 1.5);
    if (Count >= 2)
        P.drawLine(QPointF(10, 3.5), QPointF(10, 16.5));
    if (Count == 3)
        P.drawLine(QPointF(10, 10), QPointF(17.5, 10));
    if (Count == 4)
        P.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
}

// Tool buttons that show their state: an "_on" and an "_off" image each.
const QList<QPair<QString, TDraw>>& ToggleIcons()
{
    // Each name becomes part of a file name in main and is the key slides use to find an icon, so
    // renaming one means changing Slides() too. The list lives as long as the process, so pointers
    // to its entries stay valid.
    static const QList<QPair<QString, TDraw>> Icons = {
        {"navsync",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C));
             P.setBrush(Qt::NoBrush);
             // drawArc takes sixteenths of a degree: this arc runs from 30 to 180 degrees and the
             // next from 210 to 360, leaving two gaps of 30 degrees.
             P.drawArc(QRectF(3, 3, 14, 14), 30 * 16, 150 * 16);
             P.drawArc(QRectF(3, 3, 14, 14), 210 * 16, 150 * 16);
             // The arrowheads sit at the arcs' starts, 30 and 210 degrees; the second is the first
             // turned by half a circle about (10, 10), so (13.5, 2.5) becomes (6.5, 17.5).
             P.drawPolyline(QPolygonF({{13.5, 2.5}, {16.5, 6.5}, {12, 7.5}}));
             P.drawPolyline(QPolygonF({{6.5, 17.5}, {3.5, 13.5}, {8, 12.5}}));
         }},
        {"select",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.2));
             P.setBrush(C);
             // Filled and outlined in the same colour; the thin round-joined pen softens the
             // corners.
             P.drawPolygon(QPolygonF(
                 {{5, 2.5}, {5, 16}, {8.5, 12.5}, {11, 17.5}, {13, 16.5}, {10.5, 11.5}, {15, 11.5}}));
         }},
        {"pan",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C));
             P.drawLine(QPointF(10, 2.5), QPointF(10, 17.5));
             P.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
             // Each arrowhead has its middle point on an end of the cross; drawPolyline does not
             // fill, so no brush matters here.
             P.drawPolyline(QPolygonF({{7.5, 5}, {10, 2.5}, {12.5, 5}}));
             P.drawPolyline(QPolygonF({{7.5, 15}, {10, 17.5}, {12.5, 15}}));
             P.drawPolyline(QPolygonF({{5, 7.5}, {2.5, 10}, {5, 12.5}}));
             P.drawPolyline(QPolygonF({{15, 7.5}, {17.5, 10}, {15, 12.5}}));
         }},
        {"zoom",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.8));
             P.setBrush(Qt::NoBrush);
             P.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
             // The handle starts just outside the middle of the ring's line, which at 45 degrees
             // lies at 8.5 + 5.5 × 0.707, about 12.4.
             P.drawLine(QPointF(12.6, 12.6), QPointF(17, 17));
             P.setPen(Stroke(C, 1.4));
             P.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
             P.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
         }},
        {"selection",
         [](QPainter& P, const QColor& C) {
             QPen Pen = Stroke(C, 1.4);
             // Dash lengths are in pen widths: at 1.4 the dashes are 2.8 pixels long and the gaps
             // 2.24.
             Pen.setDashPattern({2, 1.6});
             // Stroke's round caps would lengthen each dash by 0.7 at both ends and shrink the
             // gaps to 0.84, so flat caps replace them after the call.
             Pen.setCapStyle(Qt::FlatCap);
             P.setPen(Pen);
             P.setBrush(Qt::NoBrush);
             P.drawRect(QRectF(3, 4, 14, 12));
         }},
        {"info",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.5));
             P.setBrush(Qt::NoBrush);
             P.drawEllipse(QPointF(10, 10), 7.5, 7.5);
             P.setPen(Stroke(C, 2));
             P.drawLine(QPointF(10, 9), QPointF(10, 14.5));
             // Without a pen the dot keeps its exact radius of 1.2.
             P.setPen(Qt::NoPen);
             P.setBrush(C);
             P.drawEllipse(QPointF(10, 6), 1.2, 1.2);
         }},
        {"addplace",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             // The pin is moved to the left, ending at x = 12.5, which leaves the upper right
             // corner for the plus sign.
             P.drawPath(PinPath(2.5, 3, 10, 15));
             P.setPen(Stroke(C, 1.6));
             P.drawLine(QPointF(15.5, 2), QPointF(15.5, 8));
             P.drawLine(QPointF(12.5, 5), QPointF(18.5, 5));
         }},
        {"placenames",
         [](QPainter& P, const QColor& C) {
             P.setPen(Qt::NoPen);
             P.setBrush(C);
             P.drawEllipse(QPointF(4.5, 13.5), 2.2, 2.2);
             P.setPen(Stroke(C, 1.6));
             P.drawLine(QPointF(8.5, 7), QPointF(17.5, 7));
             P.drawLine(QPointF(8.5, 11), QPointF(15, 11));
             P.drawLine(QPointF(4.5, 4), QPointF(4.5, 9));
         }},
        {"pins", DrawPinIcon},
    };
    return Icons;
}

// These get one image each, which main draws in grey, while a slide draws the same entry in blue.
// An entry that leaves its colour parameter unnamed has fixed colours and looks the same in both.
const QList<QPair<QString, TDraw>>& PlainIcons()
{
    static const QList<QPair<QString, TDraw>> Icons = {
        {"open",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C));
             P.setBrush(Qt::NoBrush);
             // The back of the folder is an open path, only stroked; its missing edge is covered
             // by the front, which shares the corner (2.5, 16).
             QPainterPath Folder;
             Folder.moveTo(2.5, 16);
             Folder.lineTo(2.5, 4);
             Folder.lineTo(7.5, 4);
             Folder.lineTo(9, 6);
             Folder.lineTo(15.5, 6);
             Folder.lineTo(15.5, 8.5);
             P.drawPath(Folder);
             QPainterPath Front;
             Front.moveTo(2.5, 16);
             Front.lineTo(5, 8.5);
             Front.lineTo(18, 8.5);
             Front.lineTo(15.5, 16);
             Front.closeSubpath();
             P.drawPath(Front);
         }},
        {"copy",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C));
             // The white fill makes the second sheet hide the part of the first it overlaps, so
             // the order of the two rectangles matters.
             P.setBrush(Qt::white);
             P.drawRoundedRect(QRectF(3.5, 2.5, 9, 11), 1, 1);
             P.drawRoundedRect(QRectF(7.5, 6.5, 9, 11), 1, 1);
         }},
        {"export",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C));
             P.setBrush(Qt::NoBrush);
             // The frame stays open at the upper right, where the arrow leaves it.
             P.drawPolyline(QPolygonF({{8, 4.5}, {3.5, 4.5}, {3.5, 16.5}, {15.5, 16.5}, {15.5, 12}}));
             P.drawLine(QPointF(9, 11), QPointF(17, 3));
             P.drawPolyline(QPolygonF({{12, 3}, {17, 3}, {17, 8}}));
         }},
        {"panel1", [](QPainter& P, const QColor& C) { DrawPanels(P, C, 1); }},
        {"panel2", [](QPainter& P, const QColor& C) { DrawPanels(P, C, 2); }},
        {"panel3", [](QPainter& P, const QColor& C) { DrawPanels(P, C, 3); }},
        {"panel4", [](QPainter& P, const QColor& C) { DrawPanels(P, C, 4); }},
        {"sidebar",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             P.drawRoundedRect(QRectF(2.5, 3.5, 15, 13), 1.5, 1.5);
             // Without a pen the filled strip stays inside the outline already drawn.
             P.setPen(Qt::NoPen);
             P.setBrush(C);
             P.drawRect(QRectF(3, 4, 5, 12));
         }},
        {"back",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 2));
             P.drawPolyline(QPolygonF({{12.5, 4}, {6.5, 10}, {12.5, 16}}));
         }},
        {"next",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 2));
             // The "back" chevron mirrored about x = 10: 12.5 becomes 7.5 and 6.5 becomes 13.5.
             P.drawPolyline(QPolygonF({{7.5, 4}, {13.5, 10}, {7.5, 16}}));
         }},
        {"add",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 2));
             P.drawLine(QPointF(10, 4), QPointF(10, 16));
             P.drawLine(QPointF(4, 10), QPointF(16, 10));
         }},
        {"edit",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             P.drawPolygon(QPolygonF({{4, 16}, {4.5, 12.5}, {13, 4}, {16, 7}, {7.5, 15.5}}));
             P.drawLine(QPointF(11, 6), QPointF(14, 9));
         }},
        {"delete",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             P.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
             P.drawPolyline(QPolygonF({{8, 5.5}, {8, 3.5}, {12, 3.5}, {12, 5.5}}));
             // The bin is left open at the top, where the lid line at y = 5.5 closes it.
             P.drawPolyline(QPolygonF({{5, 5.5}, {6, 17}, {14, 17}, {15, 5.5}}));
             P.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 14));
             P.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14));
         }},
        {"report",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             P.drawRoundedRect(QRectF(3.5, 2.5, 13, 15), 1, 1);
             P.setPen(Qt::NoPen);
             P.setBrush(C);
             // The three bars share a base line at y = 15 (11 + 4, 7 + 8, 9 + 6); keep the sum
             // when changing a height.
             P.drawRect(QRectF(6, 11, 2, 4));
             P.drawRect(QRectF(9, 7, 2, 8));
             P.drawRect(QRectF(12, 9, 2, 6));
         }},
        {"forecast_icon",
         [](QPainter& P, const QColor&) {
             // At radius 4 the rays reach about 7.8 from the centre, inside the 10 available.
             DrawSun(P, {10, 10}, 4, kSun);
         }},
        {"historical_icon",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.5));
             P.setBrush(Qt::NoBrush);
             P.drawEllipse(QPointF(10, 10), 7.5, 7.5);
             P.drawPolyline(QPolygonF({{10, 5}, {10, 10}, {13.5, 12}}));
         }},
        {"changes_icon",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.5));
             P.setBrush(Qt::NoBrush);
             P.drawPolygon(QPolygonF({{10, 3}, {17.5, 16.5}, {2.5, 16.5}}));
         }},
        {"checkbox_on",
         [](QPainter& P, const QColor&) {
             P.setPen(Stroke(kBlue, 1.2));
             P.setBrush(kBlue);
             P.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 2, 2);
             // The tick is drawn last, as the filled box would cover it.
             P.setPen(Stroke(Qt::white, 1.8));
             P.drawPolyline(QPolygonF({{6.5, 10}, {9, 12.5}, {13.5, 7}}));
         }},
        {"checkbox_off",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.2));
             // Filled white rather than left transparent, and the same rectangle as "checkbox_on",
             // so the box does not move when the state changes.
             P.setBrush(Qt::white);
             P.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 2, 2);
         }},
        {"groups",
         [](QPainter& P, const QColor& C) {
             P.setPen(Stroke(C, 1.4));
             P.setBrush(Qt::NoBrush);
             P.drawRoundedRect(QRectF(2.5, 3.5, 6, 5), 1, 1);
             P.drawRoundedRect(QRectF(2.5, 11.5, 6, 5), 1, 1);
             P.drawLine(QPointF(11, 6), QPointF(17.5, 6));
             P.drawLine(QPointF(11, 14), QPointF(17.5, 14));
         }},
    };
    return Icons;
}

// Every icon gets a new canvas and painter, so pens and brushes left set by one drawing function
// cannot affect the next.
QImage DrawIcon(const TDraw& Draw, const QColor& Color)
{
    QImage Image = NewImage(kIcon, kIcon);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    Draw(P, Color);
    return Image;
}

// Uses its own greys instead of a colour passed in, so there is just one variant of it.
QImage DrawNoIcon()
{
    QImage Image = NewImage(kIcon, kIcon);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(Stroke(QColor(0xA0, 0xA0, 0xA0), 1.2));
    P.setBrush(QColor(0xEE, 0xEE, 0xEE));
    P.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
    P.drawLine(QPointF(5, 15), QPointF(15, 5));
    return Image;
}

QImage DrawSunLogo()
{
    QImage Image = NewImage(40, 40);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // At radius 8.5 the rays reach about 16.7 from the centre, leaving some 3 pixels free on each
    // side.
    DrawSun(P, {20, 20}, 8.5, kSun);
    return Image;
}

QImage DrawLogo()
{
    QImage Image = NewImage(220, 64);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    DrawSun(P, {32, 32}, 12, kSun);
    QFont Font("Arial");
    Font.setPixelSize(30);
    Font.setBold(true);
    P.setFont(Font);
    P.setPen(kBlue);
    // The sun's rays end near x = 55.5, so text starting at 64 clears them; the box runs to the
    // right edge, 64 + 156 = 220.
    P.drawText(QRectF(64, 0, 156, 64), Qt::AlignVCenter | Qt::AlignLeft, "Skyrandel");
    return Image;
}

// Pin shape 21 x 32: alpha is the shape, red the shading (a highlight at the
// upper left of the head; black keeps the place's colour).
QImage DrawPinMask()
{
    QImage Shape = NewImage(21, 32);
    {
        // The inner block ends this painter before the pixels of Shape are read.
        QPainter P(&Shape);
        P.setRenderHint(QPainter::Antialiasing);
        // A pen would widen the shape beyond the path; the fill alone sets the alpha.
        P.setPen(Qt::NoPen);
        P.setBrush(Qt::black);
        P.drawPath(PinPath(0.5, 0.5, 20, 31));
    }
    QImage Mask = NewImage(21, 32);
    const QPointF Light(7, 7);
    for (int y = 0; y < Mask.height(); ++y) {
        for (int x = 0; x < Mask.width(); ++x) {
            // Partly covered edge pixels keep their alpha, so the mask has the same smooth outline
            // as the shape.
            const int Alpha = qAlpha(Shape.pixel(x, y));
            // Pixels outside the pin stay fully transparent, as NewImage left them.
            if (Alpha == 0)
                continue;
            // Adding 0.5 measures from the middle of the pixel.
            const double D = std::hypot(x + 0.5 - Light.x(), y + 0.5 - Light.y());
            // Fades linearly from 110 at the light to 0 at a distance of 5. Pixel (7, 7) lies 0.71
            // away and gets 94; at 2.5 the value would be 55.
            const int Red = D < 5 ? static_cast<int>(std::nearbyint(110 * (1 - D / 5))) : 0;
            Mask.setPixel(x, y, qRgba(Red, 0, 0, Alpha));
        }
    }
    return Mask;
}

QImage DrawPinBorder()
{
    QImage Image = NewImage(21, 32);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // The path is half a pixel inside the canvas, so a pen of width 1 just reaches the edges. It
    // is the same path as in DrawPinMask, and both must change together for the outline to fit the
    // tinted pin.
    P.setPen(QPen(QColor(0x29, 0x29, 0x29, 200), 1.0));
    P.setBrush(Qt::NoBrush);
    P.drawPath(PinPath(0.5, 0.5, 20, 31));
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(255, 255, 255, 230));
    // (10.5, 10.5) is the centre of the head: 0.5 plus the radius of 10.
    P.drawEllipse(QPointF(10.5, 10.5), 3.2, 3.2);
    return Image;
}

// A Getting Started slide, 600 × 360: a heading, the icons it speaks of
// (drawn at three times their toolbar size) and the lines that explain them.
// The height lets a slide fit the slides window's picture box at the
// window's first size (700 × 519) without a scroll bar.
constexpr int kSlideWidth = 600;
constexpr int kSlideHeight = 360;
// IconNames are keys of the two icon tables, drawn from left to right; each entry of Lines becomes
// one bulleted paragraph that may wrap.
struct TSlide
{
    const char* Heading;
    QStringList IconNames;
    QStringList Lines;
};

// Searches the toggle icons first, so they would win over a plain icon of the same name. The
// pointer leads into a static list and stays valid; an unknown name gives null.
const TDraw* FindIcon(const QString& Name)
{
    for (const auto& List : {&ToggleIcons(), &PlainIcons()})
        for (const auto& [IconName, Draw] : *List)
            if (IconName == Name)
                return &Draw;
    return nullptr;
}

// A null image when the lines do not fit the slide.
QImage DrawSlide(const TSlide& Slide)
{
    // Opaque white, unlike the transparent canvases of NewImage.
    QImage Image(kSlideWidth, kSlideHeight, QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::TextAntialiasing);
    P.fillRect(QRect(0, 0, kSlideWidth, 60), QColor(0xEE, 0xF4, 0xFA));
    DrawSun(P, {40, 30}, 12, kSun);
    QFont Heading("Arial");
    Heading.setPixelSize(26);
    Heading.setBold(true);
    P.setFont(Heading);
    P.setPen(kBlue);
    P.drawText(QRectF(75, 0, 510, 60), Qt::AlignVCenter | Qt::AlignLeft, Slide.Heading);
    int x = 40;
    for (const QString& Name : Slide.IconNames) {
        if (const TDraw* Draw = FindIcon(Name)) {
            // Saving and restoring confines the shift, the scale and whatever pen and brush the
            // icon sets to this one icon.
            P.save();
            // Shifting before scaling keeps the offset in slide pixels. The icon then covers 60 ×
            // 60 pixels from (x, 86), and the frame below leaves 6 pixels around it.
            P.translate(x, 86);
            P.scale(3, 3);
            (*Draw)(P, kBlue);
            P.restore();
            P.setPen(QPen(kGrey, 1));
            P.setBrush(Qt::NoBrush);
            P.drawRoundedRect(QRectF(x - 6, 80, 72, 72), 8, 8);
        }
        // Advances for an unknown name too, which leaves a gap. Five icons fit: the fifth starts
        // at 440 and its frame ends at 506, while a sixth would end at 606, past the slide's
        // width.
        x += 100;
    }
    QFont Body("Arial");
    Body.setPixelSize(17);
    P.setFont(Body);
    P.setPen(kGrey);
    // 20 pixels below the icon frames, which end at 80 + 72 = 152.
    qreal y = 172;
    for (const QString& Line : Slide.Lines) {
        P.setBrush(kBlue);
        // The bullet is drawn without a pen, so the text colour has to be set again before each
        // line.
        P.setPen(Qt::NoPen);
        P.drawEllipse(QPointF(48, y + 12), 4, 4);
        P.setPen(kGrey);
        const QRectF Box(64, y, 500, 80);
        QRectF Used;
        // Used receives the space the wrapped text takes, so the next line starts 14 pixels below
        // the real end of this one, however often it wrapped.
        P.drawText(Box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Line, &Used);
        y += Used.height() + 14;
    }
    // Takes off the gap added after the last line and keeps 8 pixels free at the bottom: text
    // ending at 352 passes, at 353 it does not.
    if (y - 14 > kSlideHeight - 8) {
        std::fprintf(stderr, "draw_images: the lines of the slide \"%s\" do not fit its height %d\n",
                     Slide.Heading, kSlideHeight);
        // Saving a null image fails, so Save returns false and the program ends with status 1.
        return QImage();
    }
    return Image;
}

// The position decides the file name: the first slide becomes gs1.png, so inserting one renumbers
// those after it.
const QList<TSlide>& Slides()
{
    static const QList<TSlide> List = {
        {"Open a forecast",
         {"open"},
         {"Click Open (or the link in the title bar) and sign in to the forecast service.",
          "Pick the country and the forecast month; the package is downloaded once and kept.",
          "Without a connection, open a package saved on this computer."}},
        {"Read the maps",
         {"panel1", "panel4", "navsync"},
         {"Show one to four map panels, each with its own variable and month.",
          "Step the months with the panel's arrows; Navigation Sync steps the panels showing the same month "
          "together.",
          "The title bar shows the latitude and longitude under the cursor."}},
        {"Move around",
         {"select", "pan", "zoom", "selection"},
         {"Pan and zoom with the tools, or hold the space bar to pan from any tool.",
          "Draw a selection to copy or export just that part of the map."}},
        {"Your places",
         {"addplace", "pins", "report"},
         {"Add your places with the Add to Places tool; they are kept between sessions.",
          "Pins mark them on every panel, and the sidebar lists their values.",
          "Report charts the monthly values at your places for the forecast and the climatology."}},
    };
    return List;
}

bool Save(const QImage& Image, const QString& Folder, const QString& Name)
{
    const QString Path = Folder + "/" + Name;
    // Name may contain a subfolder, as in "pin/mask.png", which is created here. The result is not
    // checked, because a folder that could not be made shows up as a failed save.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    if (Image.save(Path, "PNG"))
        return true;
    std::fprintf(stderr, "draw_images: cannot write %s\n", qPrintable(Path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before the application object is made, since that is when Qt picks its platform;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    // Checked after the application object is made, because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_images <resource folder>\n");
        return 2;
    }
    const QString Folder = QString::fromLocal8Bit(argv[1]);
    // The chain stops at the first failure: what follows is neither drawn nor written, here and in
    // the loops below.
    bool Ok = Save(DrawLogo(), Folder, "sklogo.png") && Save(DrawSunLogo(), Folder, "sklogo-sun.png") &&
              Save(DrawNoIcon(), Folder, "no-icon.png") && Save(DrawPinMask(), Folder, "pin/mask.png") &&
              Save(DrawPinBorder(), Folder, "pin/border.png");
    for (const auto& [Name, Draw] : ToggleIcons()) {
        Ok = Ok && Save(DrawIcon(Draw, kBlue), Folder, "toolbar/" + Name + "_on.png");
        Ok = Ok && Save(DrawIcon(Draw, kGrey), Folder, "toolbar/" + Name + "_off.png");
    }
    for (const auto& [Name, Draw] : PlainIcons())
        Ok = Ok && Save(DrawIcon(Draw, kGrey), Folder, "toolbar/" + Name + ".png");
    // Numbered from 1, so index 0 gives gs1.png.
    for (int n = 0; n < Slides().size(); ++n)
        Ok = Ok && Save(DrawSlide(Slides()[n]), Folder, QString::asprintf("getting-started/gs%d.png", n + 1));
    // Status 1 means an image could not be drawn or written, 2 a wrong call; either tells the
    // calling build that the images are incomplete.
    return Ok ? 0 : 1;
}
