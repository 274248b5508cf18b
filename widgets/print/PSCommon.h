#pragma once

// Texts and zoom steps shared by the print job, the preview and its bars.

#include <QString>

#include <array>

namespace trw {

namespace ps {

inline const QString HintPrint = QStringLiteral("Print");
inline const QString HintPrintDialog = QStringLiteral("Print dialog");
inline const QString HintPrinterSetupDialog = QStringLiteral("Printer setup dialog");
inline const QString HintFirstPage = QStringLiteral("First page");
inline const QString HintPrevPage = QStringLiteral("Previous page");
inline const QString HintNextPage = QStringLiteral("Next page");
inline const QString HintLastPage = QStringLiteral("Last page");
inline const QString HintWholePage = QStringLiteral("Whole page");
inline const QString HintPageWidth = QStringLiteral("Page width");
inline const QString HintZoomOut = QStringLiteral("Zoom out");
inline const QString HintZoomIn = QStringLiteral("Zoom in");
inline const QString HintRefresh = QStringLiteral("Refresh");
inline const QString HintClose = QStringLiteral("Close");
inline const QString HintScaleBox = QStringLiteral("View mode and scale");
inline const QString NotLinked = QStringLiteral("not linked");
// Patterns filled with the scale in percent ("%d%%") or page numbers.
inline constexpr const char* PageWidthScale = "Page width (%d%%)";
inline constexpr const char* WholePageScale = "Whole page (%d%%)";
inline constexpr const char* PageOfPages = "Page %d of %d";
inline const QString ItemPageWidth = QStringLiteral("Page width");
inline const QString ItemWholePage = QStringLiteral("Whole page");
inline const QString InvalidScaleValue = QStringLiteral("Invalid scale value");

// Zoom steps in percent, smallest first.
inline constexpr std::array<int, 11> ZoomSteps = {10, 25, 50, 75, 100, 150, 200, 300, 500, 700, 1000};

} // namespace ps

} // namespace trw
