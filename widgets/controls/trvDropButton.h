#pragma once

// A flat button with a chevron that, when clicked, asks its host for a drop
// form, places it below itself (above, or right-aligned, where the screen's
// work area demands) and shows it. The form talks back through
// IDropButtonInterface: it sends typed values, changes the button's text and
// reports that it closed.

#include "trvDropButtonInterface.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QIcon;

namespace trw {

class TDropButton : public QWidget, public IDropButtonInterface
{
public:
    explicit TDropButton(QWidget* Parent = nullptr);
    ~TDropButton() override;

    QString Text() const { return FText; }
    void SetText(const QString& text) override;
    // Not owned; the button draws no image.
    const QList<QIcon>* Images() const { return FImages; }
    void SetImages(const QList<QIcon>* Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int imageIndex) override;

    // True while a drop form is shown. Setting true while not dropped acts as
    // a click; false while dropped closes the form.
    bool Droppped() const { return FDropped; }
    void SetDroppped(bool Value);
    // The shown drop form; nullptr when none is shown or it has been freed.
    QWidget* DropForm() const { return FDropForm; }

    void SendData(TDropData& data) override;
    void DropFormClosed(QWidget* form) override;

    // Opens a drop form: not within 300 ms of the last closing (the click
    // that closed a form must not open it again), nor without a handler.
    void Click();

    // Milliseconds of a steady clock; tests replace it.
    void SetClock(std::function<int64_t()> Clock);

    std::function<void(QWidget*& Form)> OnCreateDropForm;
    std::function<void(TDropData& data)> OnDropDataRecieved;
    std::function<void(QWidget* Form)> OnDropFormClosed;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void FormDestroyed();

    QString FText = QStringLiteral("Nothing");
    const QList<QIcon>* FImages = nullptr;
    int FImageIndex = -1;
    bool FDropped = false;
    bool FMouseOver = false;
    QPointer<QWidget> FDropForm;
    QMetaObject::Connection FDestroyedConnection;
    std::function<int64_t()> FClock;
    int64_t FLastClose = 0;
};

} // namespace trw
