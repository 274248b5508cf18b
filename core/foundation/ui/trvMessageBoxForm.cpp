#include "trvMessageBoxForm.h"

#include "trvWindowUtils.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace trv {

namespace {

struct TBoxButton
{
    QDialogButtonBox::StandardButton Button;
    uint32_t Id;
};

constexpr TBoxButton kBoxButtons[] = {
    {QDialogButtonBox::Ok, IDOK},         {QDialogButtonBox::Cancel, IDCANCEL},
    {QDialogButtonBox::Abort, IDABORT},   {QDialogButtonBox::Retry, IDRETRY},
    {QDialogButtonBox::Ignore, IDIGNORE}, {QDialogButtonBox::Yes, IDYES},
    {QDialogButtonBox::No, IDNO},
};

QDialogButtonBox::StandardButtons BoxButtonsOf(uint32_t Flags)
{
    switch (Flags & 0x0F) {
    case MB_OKCANCEL:
        return QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QDialogButtonBox::Abort | QDialogButtonBox::Retry | QDialogButtonBox::Ignore;
    case MB_YESNOCANCEL:
        return QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel;
    case MB_YESNO:
        return QDialogButtonBox::Yes | QDialogButtonBox::No;
    case MB_RETRYCANCEL:
        return QDialogButtonBox::Retry | QDialogButtonBox::Cancel;
    default:
        return QDialogButtonBox::Ok;
    }
}

// The button Escape and the title bar's close answer with: Cancel where the
// box has it, else No, else Abort, else OK, as the boxes the program always
// showed did.
QDialogButtonBox::StandardButton EscapeButtonOf(uint32_t Flags)
{
    const QDialogButtonBox::StandardButtons buttons = BoxButtonsOf(Flags);
    for (QDialogButtonBox::StandardButton b :
         {QDialogButtonBox::Cancel, QDialogButtonBox::No, QDialogButtonBox::Abort})
        if (buttons.testFlag(b))
            return b;
    return QDialogButtonBox::Ok;
}

// The style's icon for the flags; none for a box without one.
QStyle::StandardPixmap BoxIconOf(uint32_t Flags, bool& HasIcon)
{
    HasIcon = true;
    switch (Flags & 0xF0) {
    case MB_ICONERROR:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONWARNING:
        return QStyle::SP_MessageBoxWarning;
    case MB_ICONINFORMATION:
        return QStyle::SP_MessageBoxInformation;
    default:
        HasIcon = false;
        return QStyle::SP_MessageBoxInformation;
    }
}

QLabel* BoxTextLabel(const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The texts' area: as wide as their longest line, between 25 and 60
// characters, and as tall as they are at that width up to two thirds of the
// screen; longer texts scroll.
void SizeTextArea(QScrollArea& Area, QWidget& Texts, const QStringList& Lines)
{
    const QFontMetrics metrics(Texts.font());
    int natural = 0;
    for (const QString& line : Lines)
        natural = std::max(natural, metrics.horizontalAdvance(line));
    const int average = metrics.averageCharWidth();
    const int width = std::clamp(natural + average, 25 * average, 60 * average);
    const int height = Texts.layout()->totalHeightForWidth(width);
    const QScreen* screen = Area.screen();
    const int cap = screen ? screen->availableGeometry().height() * 2 / 3 : height;
    Area.setMinimumSize(width + Area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Area),
                        std::min(height, cap));
}

} // namespace

TMessageBoxForm::TMessageBoxForm(const TMsgBoxRequest& Request, QWidget* Owner)
    : QDialog(Owner), FFlags(Request.Flags)
{
    setWindowTitle(Request.Title);
    auto* grid = new QGridLayout(this);
    bool hasIcon = false;
    const QStyle::StandardPixmap icon = BoxIconOf(Request.Flags, hasIcon);
    if (hasIcon) {
        auto* iconLabel = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(extent, extent));
        iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(iconLabel, 0, 0);
    }

    // The texts scroll: the area is as tall as they are up to two thirds of
    // the screen, and the window's fit to its screen takes the rest.
    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    FText = BoxTextLabel(Request.Text, texts);
    column->addWidget(FText);
    if (!Request.Detail.isEmpty())
        column->addWidget(BoxTextLabel(Request.Detail, texts));
    column->addStretch(1);
    FTextArea = new QScrollArea(this);
    FTextArea->setFrameShape(QFrame::NoFrame);
    FTextArea->setWidgetResizable(true);
    FTextArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTextArea->setWidget(texts);
    SizeTextArea(*FTextArea, *texts,
                 (Request.Text + QLatin1Char('\n') + Request.Detail).split(QLatin1Char('\n')));
    grid->addWidget(FTextArea, 0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    FButtons = new QDialogButtonBox(BoxButtonsOf(Request.Flags), this);
    grid->addWidget(FButtons, 1, 0, 1, 2);
    for (const auto& [id, caption] : Request.Captions)
        for (const TBoxButton& b : kBoxButtons)
            if (b.Id == id)
                if (QPushButton* button = FButtons->button(b.Button))
                    button->setText(caption);
    connect(FButtons, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* B) { done(FButtons->standardButton(B)); });
    // Return presses the button that goes on (OK, Yes, Retry), as it did.
    for (QAbstractButton* b : FButtons->buttons()) {
        const QDialogButtonBox::ButtonRole role = FButtons->buttonRole(b);
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) {
            if (auto* push = qobject_cast<QPushButton*>(b))
                push->setDefault(true);
            break;
        }
    }
    FitToScreen(*this);
}

void TMessageBoxForm::reject()
{
    done(EscapeButtonOf(FFlags));
}

uint32_t TMessageBoxForm::Pressed() const
{
    const int pressed = result() == QDialog::Rejected ? int(EscapeButtonOf(FFlags)) : result();
    for (const TBoxButton& b : kBoxButtons)
        if (pressed == b.Button)
            return b.Id;
    return 0;
}

} // namespace trv
