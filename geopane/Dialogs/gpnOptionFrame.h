#pragma once

// One page of the layer properties dialog: a named frame that writes its
// edits back to the layer when the dialog applies.

#include <QPointer>
#include <QString>
#include <QWidget>

class QListWidgetItem;

namespace gpn {

class TOptionFrame
{
public:
    explicit TOptionFrame(const QString& Name) : FName(Name) {}
    // Frees the frame.
    virtual ~TOptionFrame();
    TOptionFrame(const TOptionFrame&) = delete;
    TOptionFrame& operator=(const TOptionFrame&) = delete;

    const QString& Name() const { return FName; }
    QListWidgetItem* ListItem() const { return FListItem; }
    void SetListItem(QListWidgetItem* Value) { FListItem = Value; }

    virtual QWidget* GetFrame() const = 0;
    QWidget* Frame() const { return GetFrame(); }
    // Writes the page's edits back; nothing here.
    virtual void Apply() {}

private:
    QString FName;
    QListWidgetItem* FListItem = nullptr;
};

// A page over a frame of type T, which it owns until the dialog shows it.
template <typename T> class TOwnedFrameOption : public TOptionFrame
{
public:
    TOwnedFrameOption(const QString& Name, T* Frame) : TOptionFrame(Name), FFrame(Frame) {}
    ~TOwnedFrameOption() override { delete FFrame.data(); }

    QWidget* GetFrame() const override { return FFrame.data(); }
    T* TypedFrame() const { return FFrame.data(); }

protected:
    QPointer<T> FFrame;
};

} // namespace gpn
