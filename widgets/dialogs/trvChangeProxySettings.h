#pragma once

// Changes the user's proxy settings, through the dialog or directly.

#include <QString>

#include <cstdint>
#include <memory>

namespace trv {
class TProxySettings;
}

namespace trw {

class IChangeProxySettings
{
public:
    virtual ~IChangeProxySettings() = default;
    // Shows the dialog over the settings; OK saves them.
    virtual void RequestChangesAndSave() = 0;
    // Sets the five values in this order and saves, without a dialog.
    virtual void UpdateSettings(bool Enabled, const QString& Server, int32_t Port, const QString& UserName,
                                const QString& Password) = 0;
};

using IChangeProxySettingsPtr = std::shared_ptr<IChangeProxySettings>;

class TChangeProxySettings : public IChangeProxySettings
{
public:
    TChangeProxySettings();
    ~TChangeProxySettings() override;

    void RequestChangesAndSave() override;
    void UpdateSettings(bool Enabled, const QString& Server, int32_t Port, const QString& UserName,
                        const QString& Password) override;

private:
    std::unique_ptr<trv::TProxySettings> FProxySettings;
};

class TChangeProxySettingsFactory
{
public:
    TChangeProxySettingsFactory() = delete;
    static IChangeProxySettingsPtr Create();
};

} // namespace trw
