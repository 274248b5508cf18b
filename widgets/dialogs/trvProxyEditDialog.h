#pragma once

// Opens the proxy settings dialog over a settings object the host keeps.

namespace trv {
class TProxySettings;
}

namespace trw {

class TProxyEditDialog
{
public:
    // True when the user pressed OK (the settings were then saved).
    bool Execute(trv::TProxySettings& ProxySettings);
};

} // namespace trw
