#pragma once

// The base of the legend controls that layers show in a host's layer panel.

#include <QWidget>

namespace gpn {

class TBaseLegendControl : public QWidget
{
public:
    // Named after its class and its address, so every instance has a name
    // of its own.
    explicit TBaseLegendControl(QWidget* Parent = nullptr);

    // The height in pixels the host should give the control.
    virtual int GetSuggestedHeight() { return 0; }
    int SuggestedHeight() { return GetSuggestedHeight(); }

protected:
    // Gives each control its class-and-address name once constructed.
    void SetInstanceName(const char* ClassName);
};

} // namespace gpn
