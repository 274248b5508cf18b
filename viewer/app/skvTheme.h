#pragma once

// The colours and font every viewer window takes from the controller.

#include "trvColor.h"

#include <QFont>
#include <QString>

namespace skv {

class TTheme
{
public:
    trv::TColor PanelBackground = trv::TColor(0);
    trv::TColor OffsetPanelBackground = trv::TColor(0);
    trv::TColor PanelBorder = trv::TColor(0);
    trv::TColor BlueText = trv::TColor(0);
    trv::TColor GeneralText = trv::TColor(0);
    trv::TColor DocBackground = trv::TColor(0);
    // Empty leaves a font's family as it is.
    QString FontName;

    void LoadLightTheme();
    // Sets the family of Font to FontName unless that is empty.
    void ApplyFontName(QFont& Font) const;
    // Base in the theme's family at PointSize points.
    QFont SizedFont(QFont Base, int PointSize) const;
};

} // namespace skv
