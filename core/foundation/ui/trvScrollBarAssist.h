#pragma once

#include <cstdint>
#include <functional>

class QScrollBar;

namespace trv {

class TScrollBarAssist;
using TScrollBarChange = std::function<void(TScrollBarAssist* Sender)>;

// Scroll codes handed to HandleScrollMessage (low 16 bits).
enum : uint32_t
{
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Keeps a position and range and pushes them to a scroll bar. The stored
// position is not clamped; the bar always shows it clamped into the range.
class TScrollBarAssist
{
public:
    TScrollBarAssist(QScrollBar* Control, uint32_t ScrollBarType, int32_t Min, int32_t Max);

    void HandleScrollMessage(uint32_t Message);

    int32_t Position() const { return FPos; }
    void SetPosition(int32_t Value);
    int32_t Min() const { return FMin; }
    void SetMin(int32_t Value);
    int32_t Max() const { return FMax; }
    void SetMax(int32_t Value);
    int32_t LineChange() const { return FLineChange; }
    void SetLineChange(int32_t Value) { FLineChange = Value; }
    int32_t PageChange() const { return FPageChange; }
    void SetPageChange(int32_t Value) { FPageChange = Value; }
    const TScrollBarChange& OnChange() const { return FOnChange; }
    void SetOnChange(TScrollBarChange Value) { FOnChange = std::move(Value); }
    uint32_t ScrollBarType() const { return FScrollBarType; }

private:
    void UpdateRange();
    void UpdatePos();
    void Changed();

    QScrollBar* FControl;
    uint32_t FScrollBarType;
    int32_t FMin;
    int32_t FMax;
    int32_t FPos = 0;
    int32_t FLineChange = 1;
    int32_t FPageChange = 5;
    TScrollBarChange FOnChange;
    bool FInUpdateRange = false;
    bool FInUpdatePos = false;
};

} // namespace trv
