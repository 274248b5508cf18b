/*
 * Draws a heading strip and turns mouse events into two callbacks. The setters store a value and
 * call update(); the paint event that follows hands Render to PaintRendered, so the picture is
 * built from the current members each time.
 */
#include "trvFormHeading.h"

#include "trvAppExceptionHandler.h"
#include "trwPaintHelpers.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace trw {

using namespace trv;

TFormHeading::TFormHeading(QWidget* Parent) : QWidget(Parent)
{
    // Qt then skips erasing the background, so Render has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 40);
    setFixedHeight(40);
}

TFormHeading::TFormHeading(const QString& Caption, QWidget* Parent) : TFormHeading(Parent)
{
    FCaption = Caption;
}

void TFormHeading::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

void TFormHeading::SetColor1(TColor Value)
{
    FColor1 = Value;
    update();
}

void TFormHeading::SetColor2(TColor Value)
{
    FColor2 = Value;
    update();
}

void TFormHeading::SetTextColor(TColor Value)
{
    FTextColor = Value;
    update();
}

QFont TFormHeading::CaptionFont() const
{
    QFont f = font();
    const QString trebuchet = QStringLiteral("Trebuchet MS");
    if (QFontDatabase::families().contains(trebuchet))
        f.setFamily(trebuchet);
    f.setPointSize(10);
    f.setBold(true);
    return f;
}

QPoint TFormHeading::CaptionPos() const
{
    const QFontMetrics fm(CaptionFont());
    // Centres the text box and lifts it one pixel: height 40 and a 16-pixel font give y = 20 - 8 -
    // 1 = 11.
    return QPoint(12, RoundToInt(height() / 2.0 - fm.height() / 2.0 - 1));
}

QImage TFormHeading::Render() const
{
    // A widget of zero width gives a null image, on which no painter can work.
    QImage image(size(), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(palette().color(backgroundRole()));
    QPainter p(&image);
    const QFont f = CaptionFont();
    const QFontMetrics fm(f);
    p.setFont(f);
    const QPoint pos = CaptionPos();
    const QRect box(pos, QSize(fm.horizontalAdvance(FCaption), fm.height()));
    p.fillRect(box, VclToQColor(FColor2));
    p.setPen(VclToQColor(FTextColor));
    // drawText takes the baseline, hence the ascent added to the box's top.
    p.drawText(QPoint(pos.x(), pos.y() + fm.ascent()), FCaption);
    return image;
}

void TFormHeading::paintEvent(QPaintEvent*)
{
    PaintRendered(this, [this] { return Render(); });
}

void TFormHeading::mousePressEvent(QMouseEvent* Event)
{
    // Pressing another button meanwhile clears the flag and so cancels the click.
    FPressed = Event->button() == Qt::LeftButton;
}

void TFormHeading::mouseReleaseEvent(QMouseEvent* Event)
{
    const bool click =
        FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    FPressed = false;
    if (click && OnClick)
        trv::GuardHandler(this, [&] { OnClick(this); });
}

// The base handler is not called, since it would forward to mousePressEvent and set FPressed,
// making the second release a click.
void TFormHeading::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton && OnDblClick)
        trv::GuardHandler(this, [&] { OnDblClick(this); });
}

} // namespace trw
