#pragma once
// The widgets that show panel elements. Each is a small class so that code can
// tell them apart by type (qobject_cast) as well as by name prefix:
//   ElementPanel       - the button panel: raised frame, caption right-aligned
//   ElementPicture     - a picture stretched to the control's bounds
//   ElementShape       - the editor's silver cross-hatched rectangle
//   ElementStaticText  - the text label
//   ElementTrackBar    - the run-mode slider
//
// Common to all of them:
//   - each carries the element's slot (ControlTag()) and its insertion
//     number (ControlInsertion(), see PanelViews) in ElementControlData;
//   - pictures and shapes (IsGraphicControl) stand for
//     the non-windowed controls of the original toolkit: they always lie below
//     the windowed ones (panels, texts, sliders) and are written first when the
//     panel is saved (see PanelViews);
//   - mouse events never propagate to the parent window (Qt::WA_NoMousePropagation):
//     the editor's window handlers must not see moves or presses over elements;
//   - a click is reported on release over the control after a press on it, a
//     double-click on the second press; the release that follows a double-click
//     is no click (press, release -> click; press -> double-click; release -> nothing).

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPen>
#include <QSlider>
#include <QWidget>
#include <functional>

class QPainter;

namespace quelnet {

// Handler attached to a control's click or double-click; receives the control.
using ControlHandler = std::function<void(QWidget* sender)>;

// What an element control carries besides its widget: the element's slot
// (its tag) and the insertion number that orders saving and stacking. Kept in
// the control, not in dynamic properties: setting or reading one of those
// searches the class's properties by name, thousands of times per panel.
class ElementControlData {
public:
    virtual ~ElementControlData() = default;
    int Tag = -1;
    qint64 Insertion = 0;
};

// Slot of the element behind a control; -1 when unset and for objects that
// are no element controls, on which setting it does nothing.
int ControlTag(const QObject* control);
void SetControlTag(QObject* control, int tag);
// Insertion number of an element control; 0 when unset, as for other objects.
qint64 ControlInsertion(const QObject* control);
void SetControlInsertion(QObject* control, qint64 insertion);
// True for pictures and shapes (the original toolkit's non-windowed controls).
bool IsGraphicControl(const QObject* control);

// Turns presses and releases into click and double-click calls.
class ClickTracker {
public:
    ControlHandler OnClick;
    ControlHandler OnDblClick;

    void Press(QMouseEvent* e);
    // Returns after the handler; `self` may have been scheduled for deletion.
    void Release(QWidget* self, QMouseEvent* e);
    void DoubleClick(QWidget* self, QMouseEvent* e);

private:
    bool m_pressed = false;
};

// Button panel (kind 0). Caption drawn right-aligned inside the frame, keeping
// trailing blanks (the caption ends in two blanks so it clears the edge).
class ElementPanel : public QFrame, public ElementControlData {
    Q_OBJECT
public:
    explicit ElementPanel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }

    ClickTracker Clicks;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString m_caption;
    // The caption's width and what it was measured for.
    int m_captionWidth = -1;
    QFont m_captionFont;
    int m_captionDpi = 0;
};

// Picture with content stretched to the control's bounds (no aspect ratio kept).
class ElementPicture : public QWidget, public ElementControlData {
    Q_OBJECT
public:
    explicit ElementPicture(QWidget* parent = nullptr);

    void SetPicture(const QImage& image);
    void ClearPicture();
    const QImage& Picture() const { return m_image; }
    bool HasPicture() const { return !m_image.isNull(); }

    ClickTracker Clicks;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QImage m_image;
};

// Rectangle shape: no outline, silver (192,192,192) diagonal cross-hatch brush.
class ElementShape : public QWidget, public ElementControlData {
    Q_OBJECT
public:
    explicit ElementShape(QWidget* parent = nullptr);

    QBrush Brush() const { return m_brush; }
    QPen Pen() const { return m_pen; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QBrush m_brush;
    QPen m_pen;
};

// Static text (kind 3). Opaque; left/top aligned; single line.
class ElementStaticText : public QLabel, public ElementControlData {
    Q_OBJECT
public:
    explicit ElementStaticText(QWidget* parent = nullptr);
    // The effect that draws the whole text asks this label for its size: it
    // goes first, while the label is still whole.
    ~ElementStaticText() override;

    // Sunken one-pixel border (editor) or none (run mode).
    void SetSunken(bool sunken);
    bool Sunken() const { return frameShadow() == QFrame::Sunken && frameShape() != QFrame::NoFrame; }
    // Auto-size: the label takes the size of its text from its top-left
    // corner, now and whenever its font or style changes.
    void SetAutoSize(bool on);
    bool AutoSize() const { return m_autoSize; }
    // Whole text (editor): where the label's rectangle is smaller than its
    // text, the label is drawn, border and all, as large as its text needs
    // from its top-left corner (the size the run mode gives it), over what
    // lies there; now and whenever its font, style or size changes. What lies
    // beyond the rectangle is drawn only: the label keeps the element's
    // rectangle as its bounds, and the mouse and drops there reach what lies
    // below it (the free panel or another element), as the frames, the panel
    // file and the editor's hit tests know it.
    void SetWholeText(bool on);
    bool WholeText() const { return m_wholeText; }
    // Where the label is drawn, in its own coordinates: its rectangle, with
    // whole text grown to the size of its text.
    QRect DrawnRect() const { return m_drawn.isValid() ? m_drawn : rect(); }

    ClickTracker Clicks;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    class Overflow;
    void ApplySizing();
    // Draws the label over DrawnRect(): background, border and text where
    // QLabel puts them in a label of that size.
    void PaintDrawnRect(QPainter& p) const;
    bool m_autoSize = false;
    bool m_wholeText = false;
    QRect m_drawn;                  // DrawnRect() while it exceeds rect(), else invalid
    Overflow* m_overflow = nullptr; // draws it, owned by the widget (graphics effect)
};

// Track bar (kind 4, run mode). Positions 0..steps; a vertical bar has
// position 0 at the top and the arrow keys move the thumb the way they point.
class ElementTrackBar : public QSlider, public ElementControlData {
    Q_OBJECT
public:
    explicit ElementTrackBar(QWidget* parent = nullptr);

    // Range 0..steps (a negative count gives the single position 0). Tick
    // marks every position while they fit, sparser for long ranges.
    void SetSteps(int steps);
    void SetVertical(bool vertical);
};

} // namespace quelnet
