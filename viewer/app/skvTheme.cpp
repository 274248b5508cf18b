/*
 * Sets the light palette, whose colours are all zero until LoadLightTheme runs, and builds fonts
 * from the theme; SizedFont changes its own by-value copy, so the caller's font stays as it was.
 */
#include "skvTheme.h"

#include <QFont>

namespace skv {

void TTheme::LoadLightTheme()
{
    PanelBackground = trv::TColor(0xF8F8F8);
    OffsetPanelBackground = trv::TColor(0xE0E0E0);
    PanelBorder = trv::TColor(0xE0E0E0);
    BlueText = trv::TColor(0xC27814);
    GeneralText = trv::TColor(0x292929);
    DocBackground = trv::TColor(0xFFFFFF);
}

void TTheme::ApplyFontName(QFont& Font) const
{
    if (!FontName.isEmpty())
        Font.setFamily(FontName);
}

QFont TTheme::SizedFont(QFont Base, int PointSize) const
{
    ApplyFontName(Base);
    Base.setPointSize(PointSize);
    return Base;
}

} // namespace skv
