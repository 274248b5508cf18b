/*
 * Runs a dialog that shows one option page at a time and applies them all together. AddOptionFrame
 * gives each page a list row and hides its frame; a selection change then moves the chosen frame
 * into the host panel and shows it. OK and Apply share ApplyChanges, and OK closes the dialog only
 * when that succeeds.
 */
#include "gpnLayerPropertiesDialog.h"

#include "trvAppExceptionHandler.h"
#include "trvExceptions.h"
#include "trvMessageBox.h"
#include "trwDialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace gpn {

TLayerPropertiesDialog::TLayerPropertiesDialog(QWidget* Parent) : QDialog(Parent)
{
    const trw::TDialogFrame frame = trw::BuildDialogFrame(
        this, QStringLiteral("Layer"), QStringLiteral("Layer properties and settings"), [this] {
            if (ApplyChanges())
                accept();
        });
    FOKButton = frame.OKButton;
    FCancelButton = frame.CancelButton;
    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    // Keeps Enter from triggering Apply when the focus is on this button.
    btnApply->setAutoDefault(false);
    frame.Buttons->addWidget(btnApply);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    lvPages = new QListWidget(splitter);
    lvPages->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pnHost = new QWidget(splitter);
    auto* hostLayout = new QVBoxLayout(pnHost);
    hostLayout->setContentsMargins(4, 0, 0, 0);
    lbPageTitle = new QLabel(pnHost);
    QFont bold = lbPageTitle->font();
    bold.setBold(true);
    lbPageTitle->setFont(bold);
    lbPageTitle->hide();
    hostLayout->addWidget(lbPageTitle);
    splitter->addWidget(lvPages);
    splitter->addWidget(pnHost);
    // Index 1 is the host panel, so it takes the extra width when the dialog grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 540});
    frame.Content->addWidget(splitter, 1);
    resize(721, 702);

    connect(lvPages, &QListWidget::itemSelectionChanged, this,
            [this] { trv::GuardHandler(this, [&] { PageSelectionChanged(); }); });
    connect(btnApply, &QPushButton::clicked, this,
            [this] { trv::GuardHandler(this, [&] { ApplyChanges(); }); });
}

// The pages (and their frames) go before the host panel that may show them.
TLayerPropertiesDialog::~TLayerPropertiesDialog()
{
    FOptionFrames.clear();
}

void TLayerPropertiesDialog::AddOptionFrame(std::unique_ptr<TOptionFrame> OptionFrame)
{
    if (!OptionFrame)
        throw trv::EArgumentException(QStringLiteral("OptionFrame is null"));
    if (OptionFrame->Name().isEmpty())
        throw trv::EArgumentException(QStringLiteral("OptionFrame Name is empty"));
    if (!OptionFrame->Frame())
        throw trv::EArgumentException(QStringLiteral("OptionFrame.Frame is null"));
    // Reached only after the checks above, so a rejected page leaves no row behind. The list owns
    // the item; the page keeps the pointer so that PageSelectionChanged can match it.
    auto* item = new QListWidgetItem(OptionFrame->Name(), lvPages);
    OptionFrame->SetListItem(item);
    OptionFrame->Frame()->hide();
    FOptionFrames.push_back(std::move(OptionFrame));
}

bool TLayerPropertiesDialog::ApplyChanges()
{
    // There is no rollback: pages before the failing one stay applied.
    for (const auto& page : FOptionFrames) {
        try {
            page->Apply();
        } catch (const std::exception& e) {
            trv::TMsgBox::Error(QStringLiteral("Error applying changes: ") + QString::fromUtf8(e.what()),
                                QStringLiteral("Error"));
            return false;
        }
    }
    return true;
}

// Goes through every page on each change, so frames of unselected pages are hidden in the same
// pass that shows the selected one.
void TLayerPropertiesDialog::PageSelectionChanged()
{
    const QList<QListWidgetItem*> selected = lvPages->selectedItems();
    for (const auto& page : FOptionFrames) {
        QWidget* frame = page->Frame();
        if (!frame)
            continue;
        if (selected.contains(page->ListItem())) {
            // A frame is moved into the host on its first selection only. setParent hides a
            // widget, so show() has to come later.
            if (frame->parentWidget() != pnHost) {
                frame->setParent(pnHost);
                pnHost->layout()->addWidget(frame);
            }
            // Works only once the frame is in the layout, hence after addWidget.
            static_cast<QVBoxLayout*>(pnHost->layout())->setStretchFactor(frame, 1);
            lbPageTitle->setText(page->Name());
            lbPageTitle->show();
            frame->show();
            frame->raise();
        } else {
            frame->hide();
        }
    }
    if (selected.isEmpty())
        lbPageTitle->hide();
}

} // namespace gpn
