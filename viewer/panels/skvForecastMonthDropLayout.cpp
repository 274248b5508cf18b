/*
 * Builds a picker with up to two sections of month buttons and turns a click into a source and a
 * position within that source's months. SetMonths creates the widgets of both sections and lays
 * them out, and UpdateSize then fits the picker around them. A click reaches the model given
 * through SetModel, which is told of the update once, after both values are set. Forecast and
 * historical buttons sit in separate lists, and the list holding the clicked button decides the
 * source.
 */
#include "skvForecastMonthDropLayout.h"

#include "skvAppButton.h"
#include "skvForecastPanelModel.h"
#include "skvTheme.h"
#include "trvExternalResources.h"
#include "trvMonthsType.h"
#include "trwPaintHelpers.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace skv {

namespace {

// Two columns of month buttons, MonthButtonRowGap between rows; a section's
// icon and title above them, MonthTitleGap after the icon and
// MonthSectionTitleGap above the buttons; MonthDropMargin inside the edges
// and between the two sections.
constexpr int MonthDropButtonWidth = 100;
constexpr int MonthDropButtonHeight = 23;
// The left margin of 16, a button of 100 and a gap of 10 between the columns make 126.
constexpr int MonthSecondColumnLeft = 126;
constexpr int MonthButtonRowGap = 5;
constexpr int MonthTitleGap = 5;
constexpr int MonthSectionTitleGap = 10;
constexpr int MonthDropMargin = 16;

} // namespace

TForecastMonthDropLayout::TForecastMonthDropLayout(QWidget* Owner, TAppController* Controller)
    : TAppComponent(Owner, Controller)
{
    SetBorders({acLeft, acTop, acRight, acBottom});
    SetColor(Theme().PanelBackground);
    setFont(Theme().SizedFont(font(), 10));
}

void TForecastMonthDropLayout::SetMonths(const trv::TIntegerArray& HistoricalMonths,
                                         const trv::TIntegerArray& ForecastMonths)
{
    if (FIsSet)
        throw trv::EInvalidOperation("DropDown already setup");
    FIsSet = true;
    auto section = [this](const trv::TIntegerArray& Months, const QString& Title, const QString& ImageName,
                          QLabel*& TitleLabel, QLabel*& Image, std::vector<TAppButton*>& Buttons) {
        // With no months the section's label and icon stay null and its button list empty;
        // DoLayout tests that list before it lets LayoutSection use them.
        if (Months.empty())
            return;
        TitleLabel = CreateTitleLabel(this, Title, Theme().BlueText);
        Image = new QLabel(this);
        if (const QImage* img = RegisteredImage(ImageName))
            Image->setPixmap(QPixmap::fromImage(*img));
        Image->adjustSize();
        for (int m : Months) {
            auto* b = new TAppButton(this);
            b->SetCaption(trv::TMonthInfoTypes::GetIndexed(m)->FullName());
            b->SetColor(Theme().OffsetPanelBackground);
            b->SetTextColor(Theme().GeneralText);
            b->setFont(font());
            b->resize(MonthDropButtonWidth, MonthDropButtonHeight);
            b->OnClick = [this](void* Sender) { Picked(Sender); };
            Buttons.push_back(b);
        }
    };
    FHistoricalIndexes = HistoricalMonths;
    FForecastIndexes = ForecastMonths;
    section(ForecastMonths, "Forecast", "forecast_icon", FForecastLabel, FForecastImage, FForecastButtons);
    section(HistoricalMonths, "Historical", "historical_icon", FHistoricalTitle, FHistoricalImage,
            FHistoricalButtons);
    DoLayout();
}

void TForecastMonthDropLayout::Picked(void* Sender)
{
    if (!FModel)
        return;
    auto* b = static_cast<TAppButton*>(Sender);
    if (auto it = std::find(FForecastButtons.begin(), FForecastButtons.end(), b);
        it != FForecastButtons.end()) {
        FModel->SetSelectedSource(ssForecast);
        // The model gets the position in the list, not the month number: with forecast months 11,
        // 12, 1 a click on the third button gives 2.
        FModel->SetSelectedMonthIndex(int(it - FForecastButtons.begin()));
    } else if (auto ht = std::find(FHistoricalButtons.begin(), FHistoricalButtons.end(), b);
               ht != FHistoricalButtons.end()) {
        FModel->SetSelectedSource(ssHistorical);
        FModel->SetSelectedMonthIndex(int(ht - FHistoricalButtons.begin()));
    } else {
        return;
    }
    FModel->NotifyUpdated();
    // Closes the popup that contains the picker; a picker that is its own window stays open.
    if (window() != this && window()->windowFlags().testFlag(Qt::Popup))
        window()->hide();
}

int TForecastMonthDropLayout::LayoutSection(int Y, QLabel* Image, QLabel* Title,
                                            const std::vector<TAppButton*>& Buttons)
{
    Image->move(MonthDropMargin, Y);
    Title->move(Image->geometry().right() + 1 + MonthTitleGap,
                Y + trw::RoundToInt(Image->height() / 2.0 - Title->height() / 2.0));
    // QRect::bottom() is y + height - 1, so 1 is added to reach the first free pixel.
    int y = Image->geometry().bottom() + 1 + MonthSectionTitleGap;
    int bottom = y;
    for (size_t i = 0; i < Buttons.size(); ++i) {
        Buttons[i]->move(i % 2 == 0 ? MonthDropMargin : MonthSecondColumnLeft, y);
        bottom = Buttons[i]->geometry().bottom() + 1;
        // Only the right-hand button moves y on. Three buttons from y 50 stand at 50, 50 and 78,
        // and the section ends at 101, also when its last row is half full.
        if (i % 2 == 1)
            y = bottom + MonthButtonRowGap;
    }
    return bottom;
}

void TForecastMonthDropLayout::DoLayout()
{
    int y = MonthDropMargin;
    // Without forecast buttons the historical section starts at the top margin.
    if (!FForecastButtons.empty())
        y = LayoutSection(y, FForecastImage, FForecastLabel, FForecastButtons) + MonthDropMargin;
    if (!FHistoricalButtons.empty())
        LayoutSection(y, FHistoricalImage, FHistoricalTitle, FHistoricalButtons);
}

void TForecastMonthDropLayout::UpdateSize()
{
    // Positions must be current before the children's right and bottom edges are measured.
    DoLayout();
    int w = 0, h = 0;
    for (QObject* o : children())
        if (auto* c = qobject_cast<QWidget*>(o)) {
            w = std::max(w, c->geometry().right() + 1);
            h = std::max(h, c->geometry().bottom() + 1);
        }
    resize(w + MonthDropMargin, h + MonthDropMargin);
}

} // namespace skv
