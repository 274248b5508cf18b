#pragma once

// The base of the viewer's layout components: a custom-painted control that
// gets the controller when it is made, reaches the theme and the model
// through it, places its children on every resize and draws optional
// one-pixel borders.

#include "trvColor.h"
#include "trvEnumSet.h"

#include <QWidget>

class QLabel;

namespace skv {

class TAppController;
class TTheme;

// A registered image of the core's registry, or none when the name is not
// registered.
const QImage* RegisteredImage(const QString& Name);
// A bold label in Colour, sized to its text, in Parent's font.
QLabel* CreateTitleLabel(QWidget* Parent, const QString& Text, trv::TColor Colour);

enum TAppCompBorders
{
    acLeft,
    acTop,
    acRight,
    acBottom
};
using TAppCompBorderStyle = trv::TEnumSet<TAppCompBorders>;

class TAppComponent : public QWidget
{
public:
    // Raises EArgumentNilException "Controller" without a controller and
    // "Controller.Theme" when it has no theme. Subclasses build their
    // children in their own constructors (C++ runs no override from here).
    TAppComponent(QWidget* Owner, TAppController* Controller);

    TAppController* Controller() const { return FController; }
    const TTheme& Theme() const;
    TAppCompBorderStyle Borders() const { return FBorders; }
    void SetBorders(TAppCompBorderStyle Value);
    trv::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(trv::TColor Value);
    // The background colour the component fills itself with.
    trv::TColor Color() const { return FColor; }
    void SetColor(trv::TColor Value);

    // Recomputes the component's own size from its content.
    virtual void UpdateSize() {}
    // The window holding the component.
    QWidget* GetOwnerForm() const { return window(); }

protected:
    // The look of a document page: the theme's document background, the
    // theme's font at size 10 and its general text colour for the
    // children's text.
    void SetDocumentLook();
    // Places the children; called on every resize.
    virtual void DoLayout() {}
    // Called once, when the component is first shown.
    virtual void InitData() {}
    // The component's own painting, below the borders.
    virtual void PaintContent(QPainter& Painter);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    TAppController* FController;
    TAppCompBorderStyle FBorders;
    trv::TColor FBorderColor;
    trv::TColor FColor;
    bool FCalledInitData = false;
};

} // namespace skv
