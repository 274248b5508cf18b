/*
 * Owns the resource sources and runs the browse dialog over them. Execute makes a fresh dialog,
 * lends it plain pointers to the sources and returns its result, or null if it was not accepted.
 */
#include "trwResBrowser.h"

#include "trvMessageBox.h"
#include "trwResBrowserDialog.h"

namespace trw {

void TResBrowser::AddSource(std::unique_ptr<TResBrowserSource> Source)
{
    if (!Source)
        throw trv::EArgumentNilException(QStringLiteral("Source"));
    FSources.push_back(std::move(Source));
}

IResBrowserResultPtr TResBrowser::Execute(TResBrowserMode Mode)
{
    TResBrowserDialog dialog;
    // Must come before SetSources, which filters by the mode and throws if Init has not run.
    dialog.Init(Mode);
    std::vector<TResBrowserSource*> sources;
    for (const auto& source : FSources)
        sources.push_back(source.get());
    dialog.SetSources(&sources);
    if (trv::TModalDialog::Exec(dialog) != QDialog::Accepted)
        return nullptr;
    return dialog.GetResult();
}

IResBrowserPtr TResBrowserFactory::GetObject()
{
    return std::make_shared<TResBrowser>();
}

IResBrowserResultPtr TResBrowserResultFactory::GetObject(TResBrowserSource* Source, TResBrowserFolder* Folder,
                                                         TResBrowserItem* Item, const QString& Name)
{
    return std::make_shared<TResBrowserResult>(Source, Folder, Item, Name);
}

} // namespace trw
