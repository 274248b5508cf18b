#pragma once

// The proxy settings dialog: whether web requests go through an HTTP proxy,
// its address and port, and the login it asks for. It edits a core proxy
// settings object, which keeps the per-user file (password protected).

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace trv {
class TProxySettings;
}

namespace trw {

class TProxyEditor : public QDialog
{
public:
    // Over a settings object of its own, loaded from the user's file.
    explicit TProxyEditor(QWidget* Parent = nullptr);
    // Over the caller's settings object, which the caller keeps.
    explicit TProxyEditor(trv::TProxySettings& Proxy, QWidget* Parent = nullptr);
    ~TProxyEditor() override;

    // Shows the dialog over the user's saved settings.
    static void ShowEditor();

    trv::TProxySettings& Proxy() const { return *FProxy; }
    bool OwnsProxyObject() const { return FOwnsProxyObject; }

    QCheckBox* ProxyEnabledBox() const { return cbProxyEnabled; }
    QGroupBox* ServerGroup() const { return gbServer; }
    QGroupBox* LoginGroup() const { return gbLogin; }
    QLineEdit* ServerEdit() const { return edServer; }
    QLineEdit* PortEdit() const { return edPort; }
    QLineEdit* UsernameEdit() const { return edUsername; }
    QLineEdit* PasswordEdit() const { return edPassword; }
    QPushButton* OKButton() const { return Button1; }
    QPushButton* CancelButton() const { return Button2; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildForm();
    void FillControls();
    void UpdateEnabling();
    void OKClick();

    std::unique_ptr<trv::TProxySettings> FOwnProxy;
    trv::TProxySettings* FProxy;
    bool FOwnsProxyObject;

    QCheckBox* cbProxyEnabled = nullptr;
    QGroupBox* gbServer = nullptr;
    QGroupBox* gbLogin = nullptr;
    QLineEdit* edServer = nullptr;
    QLineEdit* edPort = nullptr;
    QLineEdit* edUsername = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace trw
