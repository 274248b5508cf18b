/*
 * Shows proxy settings in a modal form and writes them back when OK passes its checks. Both
 * constructors build the controls first and then fill them from the object behind FProxy, which is
 * either the dialog's own or the caller's. Enabling follows the check box, at each show and at
 * each click. OKClick validates the port before it touches the settings, so a refused or cancelled
 * dialog leaves the object as it was.
 */
#include "trvProxyEditor.h"

#include "trvAppExceptionHandler.h"
#include "trvMessageBox.h"
#include "trvProxy.h"
#include "trvWindows.h"
#include "trwDialogFrame.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace trw {

using namespace trv;

namespace {

const QString kInvalidPort = QStringLiteral("Please enter a valid port number!");
const QString kPortRange =
    QStringLiteral("The port must be a number from 1 to 65535 when a proxy server is used.");
const QString kPortTitle = QStringLiteral("Port");

// Only the digits 0 to 9, and a value that fits a 32-bit integer.
bool ParseWholeNumber(const QString& Text, int32_t& Value)
{
    if (Text.isEmpty())
        return false;
    qint64 v = 0;
    for (QChar c : Text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
        // "2147483647" passes, "2147483648" fails at its last digit, and "0080" gives 80. Value is
        // left alone on failure.
        if (v > std::numeric_limits<int32_t>::max())
            return false;
    }
    Value = static_cast<int32_t>(v);
    return true;
}

} // namespace

// FProxy is taken from FOwnProxy, so FOwnProxy must stay declared before it: members are
// initialised in declaration order.
TProxyEditor::TProxyEditor(QWidget* Parent)
    : QDialog(Parent), FOwnProxy(std::make_unique<TProxySettings>()), FProxy(FOwnProxy.get()),
      FOwnsProxyObject(true)
{
    BuildForm();
    FillControls();
}

// The caller's object must outlive the dialog, which keeps a bare pointer to it.
TProxyEditor::TProxyEditor(TProxySettings& Proxy, QWidget* Parent)
    : QDialog(Parent), FProxy(&Proxy), FOwnsProxyObject(false)
{
    BuildForm();
    FillControls();
}

// Defined here because the unique_ptr needs the complete TProxySettings type to delete it.
TProxyEditor::~TProxyEditor() = default;

void TProxyEditor::ShowEditor()
{
    TProxyEditor editor;
    TModalDialog::Exec(editor);
}

void TProxyEditor::BuildForm()
{
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    const TDialogFrame frame = BuildDialogFrame(
        this, QStringLiteral("Proxy"), QStringLiteral("Enter your Proxy Settings"), [this] { OKClick(); });
    Button1 = frame.OKButton;
    Button2 = frame.CancelButton;

    cbProxyEnabled = new QCheckBox(QStringLiteral("I use a proxy server to connect to the Internet"), this);
    frame.Content->addWidget(cbProxyEnabled);
    // clicked fires for the user's action and not for setChecked, so FillControls does not trigger
    // this; showEvent brings the groups in line instead.
    connect(cbProxyEnabled, &QCheckBox::clicked, this,
            [this] { trv::GuardHandler(this, [&] { UpdateEnabling(); }); });

    gbServer = new QGroupBox(QStringLiteral(" Server address and port "), this);
    auto* server = new QFormLayout(gbServer);
    edServer = new QLineEdit(gbServer);
    edPort = new QLineEdit(gbServer);
    edPort->setMaximumWidth(80);
    server->addRow(QStringLiteral("Address:"), edServer);
    server->addRow(QStringLiteral("Port:"), edPort);
    // The two groups side by side keep the dialog at its designed height.
    auto* groups = new QHBoxLayout();
    groups->addWidget(gbServer, 1);
    frame.Content->addLayout(groups);

    gbLogin = new QGroupBox(QStringLiteral(" Authentication (if required) "), this);
    auto* login = new QFormLayout(gbLogin);
    edUsername = new QLineEdit(gbLogin);
    edPassword = new QLineEdit(gbLogin);
    edPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("User name:"), edUsername);
    login->addRow(QStringLiteral("Password:"), edPassword);
    groups->addWidget(gbLogin, 1);
    frame.Content->addStretch(1);

    resize(510, 244);
}

void TProxyEditor::FillControls()
{
    cbProxyEnabled->setChecked(FProxy->Enabled());
    edServer->setText(FProxy->Server());
    edPort->setText(QString::number(FProxy->Port()));
    edUsername->setText(FProxy->Username());
    edPassword->setText(FProxy->Password());
    // A saved password that cannot be read shows as none, and says so.
    const QString lost = FProxy->PasswordLostText();
    edPassword->setPlaceholderText(lost.isEmpty() ? QString() : QStringLiteral("Enter it again"));
    edPassword->setToolTip(lost);
}

void TProxyEditor::UpdateEnabling()
{
    const bool on = cbProxyEnabled->isChecked();
    SetChildControlsState(gbServer, on);
    SetChildControlsState(gbLogin, on);
    if (on)
        edServer->setFocus();
}

void TProxyEditor::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    trv::GuardHandler(this, [&] { UpdateEnabling(); });
}

void TProxyEditor::OKClick()
{
    if (edPort->text().isEmpty()) {
        edPort->setText(QStringLiteral("0"));
        return;
    }
    int32_t port = 0;
    // Digits are demanded even with the proxy switched off, while the range below matters just
    // when it is on: a disabled proxy may be saved with port 0.
    if (!ParseWholeNumber(edPort->text(), port)) {
        TMsgBox::Error(kInvalidPort, kPortTitle, edPort);
        return;
    }
    // A proxy on port 0 or beyond 65535 cannot be reached.
    if (cbProxyEnabled->isChecked() && (port < 1 || port > 65535)) {
        TMsgBox::Error(kPortRange, kPortTitle, edPort);
        return;
    }
    // From here on all input has passed. Saving comes before accept, so an exception from it would
    // leave the dialog open.
    FProxy->SetEnabled(cbProxyEnabled->isChecked());
    FProxy->SetServer(edServer->text());
    FProxy->SetPort(port);
    FProxy->SetUsername(edUsername->text());
    FProxy->SetPassword(edPassword->text());
    FProxy->Save();
    accept();
}

} // namespace trw
