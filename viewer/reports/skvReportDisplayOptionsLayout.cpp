/*
 * Runs the column of controls that choose what a report's charts show: the variable, the visible
 * series, the number of months and the place group. Visibility is written straight into the
 * report's chart data, and the series list reads it back whenever it paints, so there is no second
 * copy to keep in step. Other choices leave through callbacks. The group combo gets its entries in
 * InitData, and the filter runs again each time different report data is set. Positions are
 * computed by hand, so a change in the controls has to be followed by a new sizing.
 */
#include "skvReportDisplayOptionsLayout.h"

#include "skVarTypes.h"
#include "skvAppButton.h"
#include "skvAppController.h"
#include "skvAppModel.h"
#include "skvPackageSource.h"
#include "skvReportModel.h"
#include "skvTheme.h"
#include "trvAppExceptionHandler.h"
#include "trvSysUtils.h"
#include "trwPaintHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace skv {

namespace {

// A series row: the check box SeriesRowInset from the top left (or
// SeriesCheckBoxFallbackWidth of room without its image), the colour box and
// the title each SeriesRowGap after the part before.
constexpr int SeriesRowHeight = 24;
constexpr int SeriesRowInset = 2;
constexpr int SeriesCheckBoxFallbackWidth = 16;
constexpr int SeriesRowGap = 5;
// With the inset of 2 above it, the box just fills the row height of 24.
constexpr int SeriesSwatchSize = 22;
// The column: its parts OptionsItemGap under their titles, sections
// OptionsSectionGap apart.
constexpr int OptionsTop = 10;
constexpr int OptionsVarListGap = 20;
constexpr int OptionsItemGap = 3;
constexpr int OptionsButtonHeight = 23;
constexpr int OptionsSeriesTitleGap = 13;
constexpr int OptionsSeriesListHeight = 130;
constexpr int OptionsSectionGap = 10;
constexpr int OptionsMonthsValueWidth = 20;
constexpr int OptionsMonthsInfoGap = 5;

class TSeriesRowDelegate : public QStyledItemDelegate
{
public:
    // The list is passed as parent and so owns the delegate, which keeps FList valid. The theme is
    // held by reference and must outlive it.
    TSeriesRowDelegate(TReportSeriesList* List, const TTheme& Theme)
        : QStyledItemDelegate(List), FList(List), FTheme(Theme)
    {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        trv::GuardHandler(nullptr, [&] {
            const QRect r = Option.rect;
            const bool selected = Option.state & QStyle::State_Selected;
            Painter->fillRect(
                r, trw::VclToQColor(selected ? FTheme.OffsetPanelBackground : FTheme.DocBackground));
            QString title;
            trv::TColor32 color = 0;
            bool visible = true;
            // Asked on every paint, so a row shows the current state without the item being
            // updated. Without a callback the row has no title, a checked box and a fully
            // transparent colour.
            if (FList->RowSeries)
                visible = FList->RowSeries(Index.row(), title, color);
            const QImage* box =
                RegisteredImage(visible ? QStringLiteral("checkbox_on") : QStringLiteral("checkbox_off"));
            const int imageWidth = box ? box->width() : SeriesCheckBoxFallbackWidth;
            if (box)
                Painter->drawImage(r.left() + SeriesRowInset, r.top() + SeriesRowInset, *box);
            // With an image 16 pixels wide the colour box covers 21 to 42 from the row's left, and
            // the title starts at 48.
            const QRect swatch(r.left() + imageWidth + SeriesRowGap, r.top() + SeriesRowInset,
                               SeriesSwatchSize, SeriesSwatchSize);
            Painter->fillRect(swatch, QColor::fromRgba(color));
            const int textLeft = swatch.right() + 1 + SeriesRowGap;
            const QRect text(textLeft, r.top(), r.right() - SeriesRowGap - textLeft, r.height());
            Painter->setPen(trw::VclToQColor(FTheme.GeneralText));
            Painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              Option.fontMetrics.elidedText(title, Qt::ElideRight, text.width()));
        });
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The fixed height gives every row the same height, as the list's uniform item sizes
        // expect.
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), SeriesRowHeight);
    }

private:
    TReportSeriesList* FList;
    const TTheme& FTheme;
};

QLabel* OptionLabel(QWidget* Parent, const QString& Text, bool Bold = false)
{
    auto* label = new QLabel(Text, Parent);
    QFont f = label->font();
    f.setPointSize(10);
    f.setBold(Bold);
    label->setFont(f);
    // No Qt layout manages these labels, and DoLayout places each part by the size of the one
    // before, so the label must have its final size here.
    label->adjustSize();
    return label;
}

} // namespace

// ---------------------------------------------------------------------------
// TReportSeriesList

TReportSeriesList::TReportSeriesList(QWidget* Parent, const TTheme& Theme) : QListWidget(Parent)
{
    setItemDelegate(new TSeriesRowDelegate(this, Theme));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("QListWidget { border: 1px solid #A0A0A0; }"));
}

void TReportSeriesList::mousePressEvent(QMouseEvent* Event)
{
    // The base class goes first because it makes the pressed row current, which the test below
    // relies on. A press below the last row gives row -1 and toggles nothing.
    QListWidget::mousePressEvent(Event);
    trv::GuardHandler(this, [&] {
        const int row = indexAt(Event->pos()).row();
        if (row >= 0 && row == currentRow() && Event->pos().x() < ToggleZoneWidth && OnToggle)
            OnToggle(row);
    });
}

// ---------------------------------------------------------------------------
// TReportDisplayOptionsLayout

TReportDisplayOptionsLayout::TReportDisplayOptionsLayout(QWidget* Owner, TAppController* Controller,
                                                         const sk::TSkVarTypes& Types)
    : TAppComponent(Owner, Controller), FTypes(Types)
{
    SetColor(Theme().DocBackground);
    QFont f = font();
    Theme().ApplyFontName(f);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, trw::VclToQColor(Theme().GeneralText));
    pal.setColor(QPalette::Text, trw::VclToQColor(Theme().GeneralText));
    setPalette(pal);

    const TPackageSource* source = Controller->GetPackageSource();
    // Read once, for the country of the open package or an empty code without one. InitData fills
    // the combo from this copy.
    FGroups = Controller->ViewModel().MyPlacesDb().GetGroups(source ? source->CountryCode() : QString());

    FTitle = OptionLabel(this, QStringLiteral("Display options:"), true);
    FVarListTitle = OptionLabel(this, QStringLiteral("Variable:"));
    FSeriesTitle = OptionLabel(this, QStringLiteral("Series:"));
    FSeriesList = new TReportSeriesList(this, Theme());
    QFont listFont = font();
    listFont.setPointSize(10);
    FSeriesList->setFont(listFont);
    // Rows come from the forecast chart if there is one, otherwise from the historical chart, the
    // same choice SetReportModelData makes when it fills the list. A row without a series counts
    // as visible.
    FSeriesList->RowSeries = [this](int Row, QString& Title, trv::TColor32& Color) {
        if (!FReportModelData)
            return true;
        const TChartData* chart = FReportModelData->ForecastData() ? FReportModelData->ForecastData()
                                                                   : FReportModelData->HistoricalData();
        if (!chart || Row >= int(chart->Series.size()))
            return true;
        Title = chart->Series[size_t(Row)]->Title;
        Color = chart->Series[size_t(Row)]->Color;
        return chart->Series[size_t(Row)]->IsVisible;
    };
    FSeriesList->OnToggle = [this](int Row) {
        // The flag lives in the chart data, which tells nobody of a change, so the list is
        // repainted and a new rendering asked for explicitly.
        SetSeriesVisible(Row, !SeriesVisible(Row));
        FSeriesList->viewport()->update();
        if (OnChartReRenderRequest)
            OnChartReRenderRequest();
    };
    FShowingMonthsTitleLabel = OptionLabel(this, QStringLiteral("Show months:"));
    FShowingMonthsInfoLabel = OptionLabel(this, QStringLiteral("of 9"));
    FShowingMonthsValue = new QLineEdit(this);
    FShowingMonthsValue->setFont(listFont);
    FShowingMonthsValue->setAlignment(Qt::AlignCenter);
    FShowingMonthsValue->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #A0A0A0; }"));
    // This signal also fires when code sets the text. SetShowingMonths stores the number first, so
    // the comparison finds it equal and the callback is not run again. Typing reports each step:
    // "12" typed into an empty field passes through 1.
    QObject::connect(FShowingMonthsValue, &QLineEdit::textChanged, this, [this](const QString& Text) {
        trv::GuardHandler(this, [&] {
            int32_t months = 0;
            if (trv::TryStrToInt(Text, months) && months != FShowingMonths && OnShowingMonthsChanged)
                OnShowingMonthsChanged(months);
        });
    });
    FGroupLabel = OptionLabel(this, QStringLiteral("Group:"));
    FGroupList = new QComboBox(this);
    FGroupList->setFont(listFont);
    // Without groups both controls are hidden, and UpdateSize then leaves them out of the column's
    // height.
    FGroupLabel->setVisible(!FGroups.isEmpty());
    FGroupList->setVisible(!FGroups.isEmpty());
    QObject::connect(FGroupList, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FSupressGroupChangeEvent)
            trv::GuardHandler(this, [&] { ApplyGroupFilter(); });
    });
    UpdateSize();
}

void TReportDisplayOptionsLayout::InitData()
{
    FGroupList->clear();
    FGroupList->addItem(QStringLiteral("All"));
    FGroupList->addItems(FGroups);
    FGroupList->setCurrentIndex(0);
    // Cleared only after "All" has become current, since adding the first entry to an empty combo
    // already signals a change. From here on, selecting a group runs the filter.
    FSupressGroupChangeEvent = false;
    const QString& selected = Controller()->ViewModel().SelectedPlacesGroup();
    // An unknown group gives -1 from findText, which becomes 0, the "All" entry.
    if (!selected.isEmpty())
        FGroupList->setCurrentIndex(std::max(0, FGroupList->findText(selected, Qt::MatchExactly)));
}

void TReportDisplayOptionsLayout::SetVars(const QStringList& Value)
{
    // The buttons are deleted at once, so this must not be called from within the OnClick of one
    // of them.
    for (TListToggleButton* b : FButtons)
        delete b;
    FButtons.clear();
    FVars = Value;
    for (int i = 0; i < FVars.size(); ++i) {
        auto* b = new TListToggleButton(this);
        const sk::TSkVarType* type = FTypes.GetVarType(FVars[i]);
        // A variable missing from the types is shown under its raw name.
        b->SetCaption(type ? type->Name() : FVars[i]);
        b->SetColor(Theme().DocBackground);
        b->SetOnColor(Theme().BlueText);
        b->SetOffColor(Theme().BlueText);
        QFont bf = font();
        bf.setPointSize(9);
        b->setFont(bf);
        // The tag is the position in FVars, where the click looks the variable up. Buttons and
        // FVars therefore have to be replaced together.
        b->SetTag(i);
        b->SetAutoToggle(false); // the click selects it, below
        b->OnClick = [this, b](void*) {
            // Clearing all buttons before selecting the clicked one leaves just one selected, also
            // when it was selected already. SetSelVar then ignores an unchanged variable.
            for (TListToggleButton* other : FButtons)
                other->SetSelected(false);
            b->SetSelected(true);
            SetSelVar(FVars[int(b->Tag())]);
        };
        // A child created while its parent is visible starts hidden, and UpdateSize would skip it.
        b->show();
        FButtons.push_back(b);
    }
    UpdateSize();
}

void TReportDisplayOptionsLayout::SetSelVar(const QString& Value)
{
    if (Value == FSelVar)
        return;
    FSelVar = Value;
    if (OnSelVarChanged)
        OnSelVarChanged(Value);
}

void TReportDisplayOptionsLayout::SetReportModelData(TReportModelData* Value)
{
    // The same pointer is taken as no change, so data altered in place does not refill the list.
    if (Value == FReportModelData)
        return;
    FReportModelData = Value;
    FSeriesList->clear();
    if (FReportModelData) {
        const TChartData* chart = FReportModelData->ForecastData() ? FReportModelData->ForecastData()
                                                                   : FReportModelData->HistoricalData();
        if (chart)
            for (const auto& series : chart->Series)
                FSeriesList->addItem(series->Title);
    }
    // Sets every series' visibility anew from the group, replacing flags toggled by hand. It also
    // asks for the rendering when there is data.
    ApplyGroupFilter();
}

void TReportDisplayOptionsLayout::SetNumMonths(int Value)
{
    if (Value == FNumMonths)
        return;
    FNumMonths = Value;
    FShowingMonthsInfoLabel->setText(QStringLiteral("of %1").arg(Value));
    // The label must grow with its text, as when "of 9" becomes "of 12".
    FShowingMonthsInfoLabel->adjustSize();
}

void TReportDisplayOptionsLayout::SetShowingMonths(int Value)
{
    FShowingMonths = Value;
    // An equal text is left alone, because setText would move the cursor to the end while the user
    // is typing.
    if (FShowingMonthsValue->text() != QString::number(Value))
        FShowingMonthsValue->setText(QString::number(Value));
}

bool TReportDisplayOptionsLayout::SeriesVisible(int Row) const
{
    QString title;
    trv::TColor32 color = 0;
    return FSeriesList->RowSeries(Row, title, color);
}

void TReportDisplayOptionsLayout::SetSeriesVisible(int Row, bool Visible)
{
    if (!FReportModelData)
        return;
    // Both charts get the same flag for the same row, so their series must be in the same order. A
    // chart with fewer series is skipped for the rows it lacks.
    for (TChartData* chart : {FReportModelData->ForecastData(), FReportModelData->HistoricalData()})
        if (chart && Row < int(chart->Series.size()))
            chart->Series[size_t(Row)]->IsVisible = Visible;
}

void TReportDisplayOptionsLayout::ApplyGroupFilter()
{
    if (!FReportModelData)
        return;
    const int rows = FSeriesList->count();
    // Index 0 is "All" and -1 an empty combo, as before InitData; both mean no filter.
    const QString group = FGroupList->currentIndex() > 0 ? FGroupList->currentText() : QString();
    const TPackageSource* source = Controller()->GetPackageSource();
    const TPlaceArray members = group.isEmpty() ? TPlaceArray()
                                                : Controller()->ViewModel().MyPlacesDb().GetForCountryCode(
                                                      source ? source->CountryCode() : QString(), group);
    // A series belongs to the group when its title exactly equals a member's name. With series A,
    // B and C and a group of A and C, rows 0 and 2 are shown and row 1 is hidden.
    for (int row = 0; row < rows; ++row) {
        const QString title = FSeriesList->item(row)->text();
        const bool inGroup =
            group.isEmpty() ||
            std::any_of(members.begin(), members.end(), [&](const TPlace* p) { return p->Name() == title; });
        SetSeriesVisible(row, inGroup);
    }
    FSeriesList->viewport()->update();
    // Asked once after all flags are set, not for each row.
    if (OnChartReRenderRequest)
        OnChartReRenderRequest();
}

void TReportDisplayOptionsLayout::DoLayout()
{
    const int w = width();
    FTitle->move(0, OptionsTop);
    // QWidget geometry's bottom() is the last pixel inside, so 1 is added throughout to get the
    // first free one.
    FVarListTitle->move(0, FTitle->geometry().bottom() + 1 + OptionsVarListGap);
    int y = FVarListTitle->geometry().bottom() + 1 + OptionsItemGap;
    // Without buttons the series title follows the variable title directly. Three buttons starting
    // at y lie at y, y + 26 and y + 52, and end at y + 75.
    int lastBottom = FVarListTitle->geometry().bottom() + 1;
    for (TListToggleButton* b : FButtons) {
        b->setGeometry(0, y, w, OptionsButtonHeight);
        lastBottom = y + OptionsButtonHeight;
        y += OptionsButtonHeight + OptionsItemGap;
    }
    FSeriesTitle->move(0, lastBottom + OptionsSeriesTitleGap);
    FSeriesList->setGeometry(0, FSeriesTitle->geometry().bottom() + 1 + OptionsItemGap, w,
                             OptionsSeriesListHeight);
    FShowingMonthsTitleLabel->move(0, FSeriesList->geometry().bottom() + 1 + OptionsSectionGap);
    FShowingMonthsValue->setGeometry(0, FShowingMonthsTitleLabel->geometry().bottom() + 1 + OptionsItemGap,
                                     OptionsMonthsValueWidth, FShowingMonthsValue->sizeHint().height());
    FShowingMonthsInfoLabel->move(
        FShowingMonthsValue->geometry().right() + 1 + OptionsMonthsInfoGap,
        FShowingMonthsValue->y() + (FShowingMonthsValue->height() - FShowingMonthsInfoLabel->height()) / 2);
    FGroupLabel->move(0, FShowingMonthsValue->geometry().bottom() + 1 + OptionsSectionGap);
    FGroupList->setGeometry(0, FGroupLabel->geometry().bottom() + 1 + OptionsItemGap, w,
                            FGroupList->sizeHint().height());
}

void TReportDisplayOptionsLayout::UpdateSize()
{
    // Places the children first, since the height is measured from their positions.
    DoLayout();
    int bottom = 0;
    // Only direct children count, because the geometry of deeper ones is relative to their own
    // parents.
    for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            bottom = std::max(bottom, child->geometry().bottom() + 1);
    resize(width(), bottom);
}

} // namespace skv
