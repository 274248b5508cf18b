#pragma once

// A colour gradient editor: a bar shows the gradient over a checkerboard and
// round handles ("grabbers") on it stand for the colour stops. Grabbers are
// dragged along the bar; a double-click on empty bar adds one, a double-click
// on a grabber asks the host for its colour. In value-range mode the bar is
// labelled with a value range onto which the locations 0..1 map.

#include "trvColor.h"
#include "trvEnumSet.h"
#include "trvGradient.h"
#include "trvSysUtils.h"
#include "trvValueRange.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace trw {

using trv::TColor32;

enum TGradientEditorOption
{
    geoShowLabels,
    geoValueRange,
    geoShowGrabbers,
    geoAddOnDblClick
};
using TGradientEditorOptions = trv::TEnumSet<TGradientEditorOption>;

class TGradientEditor;
class TGrabber;

// A grabber's location changed.
using TGrabberChangedEvent = std::function<void(void* Sender, TGrabber* Grabber)>;
// The host may replace the proposed colour.
using TQueryGrabberColorEvent = std::function<void(void* Sender, TColor32& Color)>;

// One colour stop of an editor. Created for an editor and owned by its list.
class TGrabber
{
public:
    // Raises EArgumentException "Editor" without an editor.
    explicit TGrabber(TGradientEditor* Editor);
    TGrabber(const TGrabber&) = delete;
    TGrabber& operator=(const TGrabber&) = delete;

    double Location() const { return FLocation; }
    // Clamped to 0..1; a change re-renders the bar and fires the editor's
    // OnChanged.
    void SetLocation(double Value);
    // The location mapped onto the editor's value range (value-range mode
    // only, else EInvalidOperation).
    double Value() const;
    void SetValue(double Value);
    bool IsSelected() const;
    TColor32 Color() const { return FColor; }
    void SetColor(TColor32 Value);
    TGradientEditor* Editor() const { return FEditor; }

    // The handle's square in control coordinates, selected or not.
    QRect GetSelectedRect() const;
    QRect GetUnselectedRect() const;
    bool HitTest(const QPoint& Pt) const;
    void Select();
    // Draws the handle into the control-sized image.
    void Draw(QImage& Bitmap) const;

private:
    double FLocation = 0;
    TGradientEditor* FEditor;
    TColor32 FColor = 0;
};

struct TGrabberLocationComparer
{
    // -1, 0 or 1 by location.
    static int Compare(const TGrabber& Left, const TGrabber& Right);
};

// The bar: where it lies in the control and its rendered image.
class TGradientDisplay
{
public:
    explicit TGradientDisplay(TGradientEditor* Editor) : FEditor(Editor) {}

    const QRect& Rect() const { return FRect; }
    void SetRect(const QRect& Value) { FRect = Value; }
    const QImage& Buffer() const { return FBuffBitmap; }
    // Renders the bar for the editor's current grabbers.
    void Render();
    // The location (not clamped) of a mouse X; 0 on a bar too narrow to hold
    // a location.
    double CalcLocation(int X) const;

private:
    TGradientEditor* FEditor;
    QRect FRect;
    QImage FBuffBitmap;
};

class TGradientEditor : public QWidget
{
public:
    explicit TGradientEditor(QWidget* Parent = nullptr);
    ~TGradientEditor() override;

    // Creates a grabber with the colour, then the (clamped) location, and
    // inserts it before the first grabber lying further right. Not selected.
    TGrabber* Add(TColor32 Color, double Location);
    void DeleteSelected();
    // Removes and frees the grabber at Index (clears the selection when it
    // was selected).
    void Delete(int Index);
    void Clear();
    // Replaces the grabbers by the gradient's stops, in stop order.
    void SetGradient(const trv::IGradientPtr& Gradient);
    // A new gradient with one stop per grabber, in list order.
    trv::IGradientPtr GetGradient() const;

    // The topmost grabber under the point, or null.
    TGrabber* GetGrabberAt(const QPoint& Pt) const;
    // The grabber nearest the location (the earlier on a tie), or null.
    TGrabber* GetClosestGrabber(double Location) const;

    // Re-renders the bar first when asked, then repaints.
    void Invalidate(bool InvalidateGradient);
    void SelectNextGrabber();
    void SelectPrevGrabber();

    TGrabber* SelectedGrabber() const { return FSelGrabber; }
    void SetSelectedGrabber(TGrabber* Value);
    int GrabberCount() const { return static_cast<int>(FGrabbers.size()); }
    TGrabber* Grabber(int Index) const;
    int IndexOf(const TGrabber* Grabber) const;

    TGradientEditorOptions Options() const { return FOptions; }
    void SetOptions(TGradientEditorOptions Value);
    const trv::TValueRange& ValueRange() const { return FValueRange; }
    void SetValueRange(const trv::TValueRange& Value);

    // The bar, laid out for the control's current size.
    const TGradientDisplay& GradientDisplay() const;

    trv::TNotifyEvent OnSelectionChanged;
    TGrabberChangedEvent OnChanged;
    TQueryGrabberColorEvent OnQueryNewGrabberColor;
    TQueryGrabberColorEvent OnQueryGrabberColor;

    // What the control shows, painted into an image of its size.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    friend class TGrabber;

    // Places the bar for the current size and options (also before the
    // resize event of a hidden control arrives); re-renders it when it moved.
    void LayoutBar() const;
    // The grabber Step places on in list order, wrapping.
    void SelectNeighbour(int Step);
    // After every change of the list: the bar and the control are redrawn.
    void ListChanged();
    void FireChanged(TGrabber* Grabber);
    void DoMouseDown(const QPoint& Pt, Qt::MouseButton Button);
    void EndDrag();
    // Returns true when the host was asked for a grabber's colour.
    bool DoDblClick();
    int LabelStripHeight() const;

    std::unique_ptr<TGradientDisplay> FGradientDisplay;
    TGrabber* FSelGrabber = nullptr;
    std::vector<std::unique_ptr<TGrabber>> FGrabbers;
    trv::TValueRange FValueRange;
    bool FIsMouseDown = false;
    TGradientEditorOptions FOptions{geoAddOnDblClick};
    QPoint FLastMouseDownPt;
    bool FDestroying = false;
};

} // namespace trw
