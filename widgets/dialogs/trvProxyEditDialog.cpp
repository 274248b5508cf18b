/*
 * Runs a modal editor directly on the caller's settings object and reports whether it was
 * accepted.
 */
#include "trvProxyEditDialog.h"

#include "trvMessageBox.h"
#include "trvProxyEditor.h"

namespace trw {

bool TProxyEditDialog::Execute(trv::TProxySettings& ProxySettings)
{
    TProxyEditor editor(ProxySettings);
    return trv::TModalDialog::Exec(editor) == QDialog::Accepted;
}

} // namespace trw
