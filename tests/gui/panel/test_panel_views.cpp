// Element views: the controls each kind gets per mode, names, tags, rects,
// stacking, handlers, slots, destruction and the run-mode picture rules.
#include "tests/gui/panel/PanelFileTestSupport.h"

#include "gui/common/HelpSupport.h"
#include "gui/common/TColorMap.h"
#include "gui/panel/ElementControls.h"
#include "gui/panel/PanelViews.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace quelnet;

namespace {

// Records every handler call as "Handler:ControlName".
class RecordingHandlers : public IElementHandlers {
public:
    // Tests compare this list whole against an expected one. A missing call, an extra call or a
    // different order fails them, so the RecordingHandlers record must stay exactly one entry per
    // call.
    QStringList calls;
    // An optional hook that runs after the double-click is recorded. A test can use it to act from
    // inside the handler, for example to destroy the control that called it.
    std::function<void(QWidget*)> onDblClick;

    void ElementClick(QWidget* s) override { calls << "ElementClick:" + s->objectName(); }
    void ElementDblClick(QWidget* s) override {
        calls << "ElementDblClick:" + s->objectName();
        // Calling an empty std::function throws std::bad_function_call, so the hook runs only when
        // a test has set one.
        if (onDblClick)
            onDblClick(s);
    }
    void ElementOutputClick(QWidget* s) override { calls << "ElementOutputClick:" + s->objectName(); }
    void SliderChange(QWidget* s) override {
        // The value is read when the handler runs. The entry therefore shows the slider's new
        // position, as in "SliderChange:TZ_0=3".
        calls << QString("SliderChange:%1=%2").arg(s->objectName()).arg(static_cast<QSlider*>(s)->value());
    }
};

// Counts the mouse events that reach the window itself.
class MouseCounter : public QObject {
public:
    // Counts only events that reach the window through its filter. Events a child control accepts
    // never get here.
    int moves = 0, presses = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove)
            ++moves;
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        // Returning false lets each event go on to the window unchanged. Counting therefore does
        // not alter what the window does.
        return false;
    }
};

// Members are destroyed in reverse order, so records and handlers outlive window and views.
// TearDown also resets views before window explicitly.
class ViewsTest : public ::testing::Test {
protected:
    // Make may run several times in one test. A loop must call TearDown between runs so the old
    // views go before their window. The window is shown, so the visibility checks and the grabs
    // see painted controls.
    void Make(bool editMode) {
        m_edit = editMode;
        window = std::make_unique<QWidget>();
        // Later tests expect a label with no font name of its own to take the family "Tahoma" from
        // this window font.
        window->setFont(QFont("Tahoma", 8));
        // A fixed size keeps grabbed images comparable, and keeps the background point (400, 300)
        // used by the mouse test clear of every element.
        window->resize(700, 382);
        // m_edit chooses between the editor's controls and the run mode's controls for every
        // element created through these views.
        views = std::make_unique<PanelViews>(window.get(), records, handlers, m_edit);
        window->show();
    }
    void TearDown() override {
        // The views go first, while the window and its child controls still exist.
        views.reset();
        window.reset();
    }
    QWidget* Add(int kind, const QRect& r) {
        // The slot is the lowest free one for the kind, and its record exists once AllocateSlot
        // returns.
        const int slot = views->AllocateSlot(kind);
        // Returns the element's principal control, which may be null for an unknown kind or slot.
        return views->CreateElementViews(kind, slot, r);
    }
    // A button with a caption in a new slot.
    ElementPanel* AddButton(const QString& caption, const QRect& r) {
        const int slot = views->AllocateSlot(KindButton);
        // The caption must be in the record before CreateElementViews, because the views read it
        // at creation. The run-mode test then sees "Start" with two blanks added.
        records.ES_Buttons[size_t(slot)].sCaption = caption;
        // qobject_cast yields null if the principal control is not an ElementPanel, so callers
        // ASSERT on the result.
        return qobject_cast<ElementPanel*>(views->CreateElementViews(KindButton, slot, r));
    }
    // A widget's position among its parent's children is its stacking order, bottom first, because
    // raise() moves it to the end. A value of -1 means the widget is not a child of the window.
    int ChildIndex(QWidget* w) const { return int(window->children().indexOf(w)); }

    bool m_edit = false;
    // Shared with the views: tests write fields here before creating views, and read back what
    // creation changed, such as the enabled flag.
    ElementRecords records;
    RecordingHandlers handlers;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<PanelViews> views;
};

// ---- controls per kind and mode ----

struct Expected {
    int kind;
    bool edit;
    // (name, type) of each control in the window, in insertion order
    std::vector<std::pair<const char*, const char*>> controls;
};

TEST_F(ViewsTest, EachKindGetsItsControlsNamesTagsAndRectPerMode) {
    // In the editor, each sign and slider gets a hatched shape under a picture, so two controls.
    // In run mode a sign gets only its picture and a slider a track bar. Names are a kind prefix
    // plus the slot number.
    const Expected table[] = {
        {KindButton, true, {{"PP_0", "quelnet::ElementPanel"}}},
        {KindButton, false, {{"PP_0", "quelnet::ElementPanel"}}},
        {KindDSign, true, {{"SD_0", "quelnet::ElementShape"}, {"ID_0", "quelnet::ElementPicture"}}},
        {KindDSign, false, {{"ID_0", "quelnet::ElementPicture"}}},
        {KindASign, true, {{"SA_0", "quelnet::ElementShape"}, {"IA_0", "quelnet::ElementPicture"}}},
        {KindASign, false, {{"IA_0", "quelnet::ElementPicture"}}},
        {KindText, true, {{"T_0", "quelnet::ElementStaticText"}}},
        {KindText, false, {{"T_0", "quelnet::ElementStaticText"}}},
        {KindTrack, true, {{"SZ_0", "quelnet::ElementShape"}, {"IZ_0", "quelnet::ElementPicture"}}},
        {KindTrack, false, {{"TZ_0", "quelnet::ElementTrackBar"}}},
    };
    for (const Expected& e : table) {
        // Fresh records per row, so every row's element takes slot 0.
        records = ElementRecords();
        Make(e.edit);
        const QRect r(24, 40, 64, 64);
        QWidget* principal = Add(e.kind, r);
        SCOPED_TRACE(testing::Message() << "kind " << e.kind << (e.edit ? " editor" : " run"));
        ASSERT_TRUE(principal);
        // ElementOf maps any control of an element back to its kind and slot. Here it is checked
        // on the principal control, and below on every control.
        EXPECT_EQ(PanelViews::ElementOf(principal).Kind, e.kind);
        // Creating the views marks the element's record enabled.
        EXPECT_TRUE(records.Enabled(e.kind, 0));
        std::vector<QWidget*> inWindow;
        // Only controls ElementOf recognises are collected. Any other child of the window is
        // ignored.
        for (QObject* o : window->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && PanelViews::ElementOf(w).IsElement())
                inWindow.push_back(w);
        // Sizes are compared first, so the loop below never indexes past the expected list.
        ASSERT_EQ(inWindow.size(), e.controls.size());
        for (size_t i = 0; i < inWindow.size(); ++i) {
            QWidget* w = inWindow[i];
            EXPECT_EQ(w->objectName(), e.controls[i].first);
            EXPECT_STREQ(w->metaObject()->className(), e.controls[i].second);
            EXPECT_EQ(ControlTag(w), 0);
            EXPECT_TRUE(w->isVisible());
            // In run mode a text label resizes to its text, so only the other kinds and the editor
            // label keep the given rectangle exactly.
            if (e.kind != KindText || e.edit) {
                EXPECT_EQ(w->geometry(), r);
            }
            EXPECT_EQ(PanelViews::ElementOf(w).Kind, e.kind);
            EXPECT_EQ(PanelViews::ElementOf(w).Slot, 0);
        }
        // Arrays a mode does not use stay empty.
        EXPECT_EQ(views->Quel_Button_Image.empty(), e.edit || e.kind != KindButton);
        if (e.edit) {
            EXPECT_TRUE(views->Quel_Slider_Track.empty());
        }
        if (!e.edit) {
            EXPECT_TRUE(views->Quel_SignD_Shape.empty() && views->Quel_SignA_Shape.empty());
            EXPECT_TRUE(views->Quel_Slider_Shape.empty() && views->Quel_Slider_Image.empty());
        }
        // Explicit here so the next row's Make starts from nothing. The later automatic TearDown
        // resets null pointers again, which does nothing.
        TearDown();
    }
}

TEST_F(ViewsTest, RunModeButtonHasSquarePictureAndRightAlignedCaption) {
    Make(false);
    ElementPanel* panel = AddButton("Start", QRect(8, 8, 64, 24));
    ASSERT_TRUE(panel);
    // The run-mode caption gets two trailing blanks, which keep the text off the frame's right
    // edge.
    EXPECT_EQ(panel->Caption(), "Start  ");
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
    ElementPicture* picture = views->Quel_Button_Image[0];
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->parentWidget(), panel);
    // The picture is a square inset 4 pixels in the button. The 64 x 24 button's smaller side, 24,
    // less 8 gives 16.
    EXPECT_EQ(picture->geometry(), QRect(4, 4, 16, 16));
    // The picture carries the button's own name and tag. A click on it is therefore reported as
    // the button's, as the run-mode click test expects.
    EXPECT_EQ(picture->objectName(), "PP_0");
    EXPECT_EQ(ControlTag(picture), 0);
    // No picture is loaded at creation; one appears only once a state is shown.
    EXPECT_FALSE(picture->HasPicture());
    EXPECT_EQ(PanelViews::ElementOf(picture).Kind, KindButton);

    // A button whose smaller side is 8 or less has a picture of no size.
    Add(KindButton, QRect(100, 8, 40, 6));
    // The second button's smaller side is 6, which is 8 or less, so the square has no size at all.
    EXPECT_EQ(views->Quel_Button_Image[1]->size(), QSize(0, 0));
}

// The caption keeps its right edge when its text or font changes after it
// was drawn.
TEST_F(ViewsTest, ButtonCaptionStaysRightAlignedAfterTextAndFontChanges) {
    Make(true);
    ElementPanel* panel = AddButton("Start", QRect(8, 8, 160, 40));
    ASSERT_TRUE(panel);
    // Leftmost and rightmost columns of the caption's dark pixels.
    auto inked = [&] {
        // Renders the button off screen, so the test needs no exposed window.
        const QImage shot = panel->grab().toImage();
        int left = shot.width(), right = -1;
        // A 2-pixel margin is skipped so the frame's own dark edge is not taken for text.
        for (int y = 2; y < shot.height() - 2; ++y)
            for (int x = 2; x < shot.width() - 2; ++x)
                if (qGray(shot.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // If nothing is inked, left stays at the width and right at -1, so the ASSERT_LT below
        // fails.
        return std::pair{left, right};
    };
    // The ink ends the two trailing blanks before the frame's inner edge.
    auto expectedRight = [&] {
        // The caption ends in two blanks, so its last ink lies their advance before the contents'
        // right edge.
        return panel->contentsRect().right() - panel->fontMetrics().horizontalAdvance("  ");
    };
    const auto [left, right] = inked();
    ASSERT_LT(left, right);
    // A tolerance of 2 allows for glyph edges that do not fall exactly on the advance width.
    EXPECT_NEAR(right, expectedRight(), 2);
    // SetCaption is given the trailing blanks itself, unlike a caption taken from the record.
    panel->SetCaption("Start pompy  ");
    const auto [longLeft, longRight] = inked();
    // A longer text must grow leftward; its right edge stays put.
    EXPECT_LT(longLeft, left);
    EXPECT_NEAR(longRight, expectedRight(), 2);
    QFont big = panel->font();
    // Doubling the point size makes the text wider again, still ending at the same right edge.
    big.setPointSize(big.pointSize() * 2);
    panel->setFont(big);
    const auto [bigLeft, bigRight] = inked();
    EXPECT_LT(bigLeft, longLeft);
    EXPECT_NEAR(bigRight, expectedRight(), 2);
}

TEST_F(ViewsTest, EditorShowsPlaceholdersOverHatchedRectanglesAndButtonOnlyItsCaption) {
    Make(true);
    Add(KindDSign, QRect(0, 0, 64, 64));
    Add(KindASign, QRect(80, 0, 32, 96));
    Add(KindTrack, QRect(160, 0, 64, 64));
    Add(KindButton, QRect(240, 0, 64, 24));
    // Indices 0, 1 and 2 are digital sign, analog sign and slider, in the order Placeholder(i) is
    // checked against.
    const ElementPicture* pictures[3] = {views->Quel_SignD_Image[0], views->Quel_SignA_Image[0],
                                         views->Quel_Slider_Image[0]};
    const ElementShape* shapes[3] = {views->Quel_SignD_Shape[0], views->Quel_SignA_Shape[0],
                                     views->Quel_Slider_Shape[0]};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pictures[i] && shapes[i]);
        EXPECT_EQ(pictures[i]->Picture().size(), QSize(64, 64));
        EXPECT_EQ(pictures[i]->Picture(), views->Placeholder(i));
        // The placeholder has an alpha channel, so the hatch under it shows through its
        // transparent parts.
        EXPECT_TRUE(pictures[i]->Picture().hasAlphaChannel());
        EXPECT_EQ(shapes[i]->Brush().style(), Qt::DiagCrossPattern);
        EXPECT_EQ(shapes[i]->Brush().color(), QColor(192, 192, 192));
        EXPECT_EQ(shapes[i]->Pen().style(), Qt::NoPen);
        // The picture lies above its rectangle.
        EXPECT_LT(ChildIndex(const_cast<ElementShape*>(shapes[i])),
                  ChildIndex(const_cast<ElementPicture*>(pictures[i])));
    }
    // The three placeholders differ from one another.
    EXPECT_NE(views->Placeholder(0), views->Placeholder(1));
    EXPECT_NE(views->Placeholder(1), views->Placeholder(2));
    // In the editor a button has no picture child, only its caption.
    EXPECT_EQ(views->Quel_Button_Panel[0]->findChildren<ElementPicture*>().size(), 0);
}

// A hatched rectangle drawn the plain way: the pattern brush on the control.
class DirectHatch : public QWidget {
public:
    using QWidget::QWidget;
    // Paints with the brush in the widget's own coordinates. The element shapes must match this
    // reference wherever they lie.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QBrush(QColor(192, 192, 192), Qt::DiagCrossPattern));
        p.drawRect(rect());
    }
};

TEST_F(ViewsTest, HatchedRectanglesLookAsDrawnDirectlyWhereverTheyLie) {
    Make(true);
    // Same sizes at places of different pattern phase, and other sizes.
    const QRect rects[] = {
        {3, 5, 45, 30}, {61, 13, 45, 30}, {120, 7, 17, 41}, {150, 50, 1, 9}, {170, 60, 64, 64}};
    QWidget reference;
    reference.setFont(window->font());
    reference.resize(window->size());
    int slot = 0;
    for (const QRect& r : rects) {
        // The slot must exist in the arrays before a shape is created for it directly.
        views->EnsureSlot(KindASign, slot);
        // Only the hatched shape is made, with no picture over it, so the grab shows the hatch
        // alone.
        views->InsertControl(
            views->CreateSignAShape(PrefixSignAShape, slot++, r.x(), r.y(), r.width(), r.height()));
        (new DirectHatch(&reference))->setGeometry(r);
    }
    reference.show();
    // Lets the reference's show and layout settle before both widgets are grabbed.
    QApplication::processEvents();
    const QImage got = window->grab().toImage(), want = reference.grab().toImage();
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << " "
                            << QColor(got.pixel(first)).name().toStdString() << " instead of "
                            << QColor(want.pixel(first)).name().toStdString();
}

TEST_F(ViewsTest, ButtonsAndTextsHideTheHatchBelowThem) {
    Make(true);
    views->EnsureSlot(KindASign, 0);
    // One 200 x 100 hatch lies under both the button and the label.
    views->InsertControl(views->CreateSignAShape(PrefixSignAShape, 0, 0, 0, 200, 100));
    QWidget* button = Add(KindButton, QRect(10, 10, 80, 24));
    QWidget* label = Add(KindText, QRect(10, 50, 80, 16));
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    for (QWidget* w : {button, label}) {
        int hatch = 0;
        const QRect r = w->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                hatch += shot.pixelColor(x, y) == QColor(192, 192, 192);
        EXPECT_EQ(hatch, 0) << w->objectName().toStdString();
    }
    // Beside them the hatch shows.
    int beside = 0;
    // Points at y = 80 with x from 100 to 107 lie inside the hatch but outside the button (x 10 to
    // 89, y 10 to 33) and the label (y 50 to 65).
    for (int x = 100; x < 108; ++x)
        beside += shot.pixelColor(x, 80) == QColor(192, 192, 192);
    EXPECT_GT(beside, 0);
}

TEST_F(ViewsTest, GraphicControlsLieBelowWindowedOnesWhateverTheInsertionOrder) {
    Make(true);
    QWidget* button = Add(KindButton, QRect(0, 0, 64, 24));
    QWidget* label = Add(KindText, QRect(0, 30, 128, 16));
    QWidget* dsign = Add(KindDSign, QRect(0, 0, 64, 64));
    QWidget* asign = Add(KindASign, QRect(0, 0, 64, 64));
    QWidget* button2 = Add(KindButton, QRect(0, 0, 64, 24));
    // Stacking (children order, bottom first): the graphic group, then the windowed group.
    EXPECT_LT(ChildIndex(views->Quel_SignD_Shape[0]), ChildIndex(dsign));
    EXPECT_LT(ChildIndex(dsign), ChildIndex(views->Quel_SignA_Shape[0]));
    EXPECT_LT(ChildIndex(asign), ChildIndex(button));
    EXPECT_LT(ChildIndex(button), ChildIndex(label));
    EXPECT_LT(ChildIndex(label), ChildIndex(button2));
    // All controls cover (10, 10). The last button added, the topmost windowed control, must
    // receive the hit.
    EXPECT_EQ(window->childAt(10, 10), button2);
}

TEST_F(ViewsTest, GraphicControlsStayBelowAfterTheLowestWindowedChildMovesOrGoes) {
    Make(true);
    QWidget* label = Add(KindText, QRect(0, 30, 128, 16));
    QWidget* button = Add(KindButton, QRect(0, 0, 64, 24));
    Add(KindDSign, QRect(0, 0, 64, 64));
    // After this the label no longer marks the bottom of the windowed group, so new graphic
    // controls must go below the button instead.
    label->raise(); // the lowest windowed child goes to the top (as the status bar does)
    QWidget* asign = Add(KindASign, QRect(0, 0, 64, 64));
    EXPECT_LT(ChildIndex(asign), ChildIndex(button));
    // The button's removal leaves the label as the only windowed control; the slider's controls
    // must still go below it.
    views->DestroyElementControls(KindButton, 0); // the lowest windowed child goes
    QWidget* slider = Add(KindTrack, QRect(0, 0, 64, 64));
    EXPECT_LT(ChildIndex(slider), ChildIndex(label));
    // Bottom first: every graphic control, then every windowed one.
    bool windowedSeen = false;
    for (QObject* o : window->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        // Once a windowed control has been seen, no graphic one may follow it in the children
        // list.
        windowedSeen = windowedSeen || !IsGraphicControl(w);
        EXPECT_FALSE(windowedSeen && IsGraphicControl(w)) << w->objectName().toStdString();
    }
    // In the editor the slider's principal control is its picture, with its hatched shape directly
    // beneath it.
    EXPECT_EQ(ChildIndex(views->Quel_Slider_Shape[0]) + 1, ChildIndex(slider));
}

TEST_F(ViewsTest, HelpButtonIsBackOnTopOnceElementsAreAdded) {
    Make(true);
    // InstallHelp returns the help button it adds to the window; element insertion must not bury
    // it.
    QToolButton* help = InstallHelp(window.get(), "k");
    for (int i = 0; i < 3; ++i) {
        Add(KindButton, QRect(600, 0, 100, 24));
        Add(KindDSign, QRect(600, 0, 100, 64));
    }
    // Lets any queued work run before the stacking is checked.
    QApplication::processEvents();
    EXPECT_EQ(window->children().last(), help);
    // childAt at the button's centre returns it only if nothing lies above it there.
    EXPECT_EQ(window->childAt(help->geometry().center()), help);
}

// ---- text labels ----

TEST_F(ViewsTest, TextLabelFontColourAndBorderPerMode) {
    Make(true);
    records.Append(KindText);
    TES_Text& t = records.ES_Texts[0];
    t.sText = "Pompa";
    t.sFontName = "DejaVu Sans";
    t.sFontSize = 14;
    // A TColor holds blue in its third byte, so 0x00FF0000 maps to QColor(0, 0, 255).
    t.sFontColor = 0x00FF0000; // blue
    t.sFontBold = true;
    t.sFontStrike = true;
    auto* label =
        qobject_cast<ElementStaticText*>(views->CreateElementViews(KindText, 0, QRect(8, 8, 128, 16)));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Pompa");
    EXPECT_EQ(label->font().family(), "DejaVu Sans");
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().bold());
    EXPECT_FALSE(label->font().italic());
    EXPECT_FALSE(label->font().underline());
    EXPECT_TRUE(label->font().strikeOut());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Only the editor gives a label the sunken border; in run mode Sunken() is false.
    EXPECT_TRUE(label->Sunken());
    // 16 pixels are too low for 14 points: the editor draws the label
    // further down; its bounds stay the element's rectangle.
    EXPECT_EQ(label->geometry(), QRect(8, 8, 128, 16));
    // DrawnRect is in the label's own coordinates, starting at its corner.
    EXPECT_EQ(label->DrawnRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(label->DrawnRect().width(), 128);
    // Two extra pixels allow for the one-pixel border above and below the text.
    EXPECT_GE(label->DrawnRect().height(), label->fontMetrics().height() + 2);
    // ElementRect yields the saved rectangle, not the larger drawn one; that is what gets written
    // back.
    EXPECT_EQ(PanelViews::ElementRect(label), QRect(8, 8, 128, 16));

    // A new label: window face (Tahoma), the toolkit's default size, black, no style.
    const int slot = views->AllocateSlot(KindText);
    auto* plain =
        qobject_cast<ElementStaticText*>(views->CreateElementViews(KindText, slot, QRect(0, 40, 128, 16)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->font().family(), "Tahoma");
    // Compared as floating point sizes, so a fractional default size matches too.
    EXPECT_EQ(plain->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_FALSE(plain->font().bold() || plain->font().italic() || plain->font().underline());
}

TEST_F(ViewsTest, RunModeLabelGrowsToItsTextFromItsTopLeftCorner) {
    Make(false);
    records.Append(KindText);
    records.ES_Texts[0].sText = "Temperatura wody w zbiorniku górnym przekroczyła próg alarmowy";
    records.ES_Texts[0].sFontSize = 12;
    auto* label =
        qobject_cast<ElementStaticText*>(views->CreateElementViews(KindText, 0, QRect(16, 24, 128, 16)));
    ASSERT_TRUE(label);
    // Run-mode labels have no border.
    EXPECT_FALSE(label->Sunken());
    EXPECT_EQ(label->pos(), QPoint(16, 24));
    // The label grows from its top-left corner until the whole line of text fits, far past 128
    // pixels here.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(records.ES_Texts[0].sText));
    EXPECT_GE(label->height(), label->fontMetrics().height());
}

// The editor draws a label's text as the run mode does, whole, whatever the
// saved rectangle, and a rectangle larger than the text whole too. What lies
// beyond the rectangle is drawn only: the label's bounds, saved and framed by
// the editor, stay the element's rectangle. It is drawn pixel for pixel as a
// label of that size would be, in the window's image and on the screen, and
// leaves the screen with the label.
TEST_F(ViewsTest, EditorLabelShowsItsWholeTextAndKeepsItsRectangle) {
    const QString title = "Wirtualny Quelnet — panel demonstracyjny";
    struct Case {
        QRect saved;
        int fontSize;
    };
    // The first rectangle is narrower than the bold title, the second far too small, and the third
    // larger than the text in both directions.
    for (const Case& c : {Case{QRect(20, 12, 420, 24), 14}, Case{QRect(20, 40, 40, 8), 9},
                          Case{QRect(20, 60, 900, 120), 9}}) {
        SCOPED_TRACE(testing::Message() << "font " << c.fontSize << " width " << c.saved.width());
        QSize run;
        // The run mode goes first, so its size is known when the editor label is measured.
        for (bool edit : {false, true}) {
            records = ElementRecords();
            Make(edit);
            records.Append(KindText);
            records.ES_Texts[0].sText = title;
            records.ES_Texts[0].sFontName = "DejaVu Sans";
            records.ES_Texts[0].sFontSize = c.fontSize;
            records.ES_Texts[0].sFontBold = true;
            auto* label = qobject_cast<ElementStaticText*>(views->CreateElementViews(KindText, 0, c.saved));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->pos(), c.saved.topLeft());
            if (!edit) {
                run = label->size();
                // The run-mode window is torn down here; the editor pass calls Make again on fresh
                // records.
                TearDown();
                continue;
            }
            EXPECT_EQ(label->geometry(), c.saved);
            EXPECT_EQ(PanelViews::ElementRect(label), c.saved); // what the panel file keeps
            // The run mode's text plus the editor's one-pixel sunken border.
            const QSize drawn = label->DrawnRect().size();
            EXPECT_GE(drawn.width(), run.width() + 2);
            EXPECT_GE(drawn.height(), run.height() + 2);
            // Holds only if the drawn size is at least the saved size in both directions.
            EXPECT_EQ(drawn, c.saved.size().expandedTo(drawn));

            // Grabbing from the screen needs the window to be exposed first.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            const QRect whole(c.saved.topLeft(), drawn);
            // The drawn area is clipped to the window: the 900-pixel case at x = 20 runs past the
            // 700-pixel window.
            const QRect area = whole & window->rect();
            auto onScreen = [&] {
                QApplication::processEvents();
                // Reads back what the screen shows, not a fresh render, so leftover drawing would
                // be caught.
                return window->screen()
                    ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
                    .toImage();
            };
            // Pixels that differ; all of them for images of different sizes.
            auto differing = [](const QImage& a, const QImage& b) {
                if (a.size() != b.size())
                    return std::max(a.width() * a.height(), b.width() * b.height());
                int n = 0;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x)
                        n += a.pixel(x, y) != b.pixel(x, y);
                return n;
            };
            const QImage image = window->grab(area).toImage(), screen = onScreen();
            // The same label grown to that size.
            label->SetWholeText(false);
            label->setGeometry(whole);
            const QImage grown = window->grab(area).toImage();
            EXPECT_EQ(differing(image, grown), 0);
            EXPECT_EQ(differing(screen, onScreen()), 0);
            int textBeyond = 0; // the text really runs past the saved rectangle
            for (int y = 0; y < grown.height(); ++y)
                for (int x = 0; x < grown.width(); ++x)
                    textBeyond += !QRect(QPoint(), c.saved.size()).contains(x, y) &&
                                  grown.pixelColor(x, y).lightness() < 64;
            // Text runs past the saved rectangle exactly when the drawn size exceeds it.
            EXPECT_EQ(textBeyond > 0, drawn != c.saved.size());

            label->SetWholeText(true);
            label->setGeometry(c.saved);
            // After going back to whole-text drawing at the saved rectangle, the screen must look
            // as it did before.
            EXPECT_EQ(differing(onScreen(), screen), 0);
            views->DestroyElementControls(KindText, 0);
            QImage empty(area.size(), screen.format());
            empty.fill(window->palette().color(QPalette::Window));
            // Once the label is destroyed, its whole drawn area, not just its bounds, must show
            // the window's background again.
            EXPECT_EQ(differing(onScreen(), empty), 0);
            TearDown();
        }
    }
}

TEST(TColorMap, PlainAndSystemColours) {
    QPalette pal;
    pal.setColor(QPalette::WindowText, QColor(1, 2, 3));
    pal.setColor(QPalette::Base, QColor(4, 5, 6));
    pal.setColor(QPalette::Button, QColor(7, 8, 9));
    pal.setColor(QPalette::ButtonText, QColor(10, 11, 12));
    pal.setColor(QPalette::Highlight, QColor(13, 14, 15));
    pal.setColor(QPalette::HighlightedText, QColor(16, 17, 18));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(19, 20, 21));
    pal.setColor(QPalette::ToolTipBase, QColor(22, 23, 24));
    // The low three bytes hold red, green and blue from the lowest byte up, so 0x00102030 becomes
    // QColor(0x30, 0x20, 0x10). A top byte of 0xFF marks a system colour, whose low byte indexes a
    // palette role.
    const struct {
        TColor in;
        QColor out;
    } cases[] = {
        {0x000000FF, QColor(255, 0, 0)},   {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},   {0x00102030, QColor(0x30, 0x20, 0x10)},
        {clWindowText, QColor(1, 2, 3)},   {clWindow, QColor(4, 5, 6)},
        {clBtnFace, QColor(7, 8, 9)},      {clBtnText, QColor(10, 11, 12)},
        {clHighlight, QColor(13, 14, 15)}, {clHighlightText, QColor(16, 17, 18)},
        {0xFF000009, QColor(16, 17, 18)}, // caption text, on the active caption's highlight
        {0xFF000011, QColor(19, 20, 21)}, // grey text: disabled text
        {0xFF000018, QColor(22, 23, 24)}, // info background
        {0xFF0000FF, QColor(1, 2, 3)},    // no such index: window text
    };
    // std::hex makes a failing case print its TColor in the same form as the table.
    for (const auto& c : cases)
        EXPECT_EQ(ColorFromTColor(c.in, pal), c.out) << std::hex << c.in;
}

// ---- sliders ----

TEST_F(ViewsTest, SliderRangeOrientationAndNothingSentWhileSettingUp) {
    Make(false);
    const struct {
        int orient, steps;
        Qt::Orientation expected;
        int maximum;
    } cases[] = {{0, 10, Qt::Horizontal, 10},
                 {1, 5, Qt::Vertical, 5},
                 {2, 3, Qt::Horizontal, 3},
                 {255, 0, Qt::Horizontal, 0}};
    int slot = 0;
    for (const auto& c : cases) {
        records.Append(KindTrack);
        // sOrient is one byte, so 255 is the largest value the record can hold.
        records.ES_Tracks[size_t(slot)].sOrient = std::uint8_t(c.orient);
        records.ES_Tracks[size_t(slot)].sSteps = c.steps;
        auto* track = qobject_cast<ElementTrackBar*>(
            views->CreateElementViews(KindTrack, slot, QRect(0, slot * 40, 120, 32)));
        ASSERT_TRUE(track);
        EXPECT_EQ(track->orientation(), c.expected) << "sOrient " << c.orient;
        EXPECT_EQ(track->minimum(), 0);
        EXPECT_EQ(track->maximum(), c.maximum);
        EXPECT_EQ(track->value(), 0);
        ++slot;
    }
    // Position 0 of a vertical slider is at the top.
    EXPECT_TRUE(views->Quel_Slider_Track[1]->invertedAppearance());
    // Setting the range and orientation at creation sends no SliderChange.
    EXPECT_TRUE(handlers.calls.isEmpty());
    views->Quel_Slider_Track[0]->setValue(3);
    views->Quel_Slider_Track[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Each change reports once with the new value: setValue gives 3, and a single step adds 1 to
    // give 4.
    EXPECT_EQ(handlers.calls, QStringList({"SliderChange:TZ_0=3", "SliderChange:TZ_0=4"}));
}

// ---- handlers and mouse ----

TEST_F(ViewsTest, EditorClicksAndDoubleClicksReachTheEditorHandlers) {
    Make(true);
    Add(KindButton, QRect(0, 0, 64, 24));
    Add(KindDSign, QRect(80, 0, 64, 64));
    Add(KindText, QRect(160, 0, 128, 16));
    for (QWidget* w : std::initializer_list<QWidget*>{views->Quel_Button_Panel[0], views->Quel_SignD_Image[0],
                                                      views->Quel_Text[0]}) {
        handlers.calls.clear();
        // The left click must give one ElementClick. The right click and the double-click may add
        // nothing but the one ElementDblClick, or the exact list fails.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(handlers.calls,
                  QStringList({"ElementClick:" + w->objectName(), "ElementDblClick:" + w->objectName()}))
            << w->objectName().toStdString();
    }
    // A press on the control released elsewhere is no click.
    handlers.calls.clear();
    QWidget* pic = views->Quel_SignD_Image[0];
    QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(5, 5));
    // The release falls outside the 64-pixel-wide picture, so no click is reported.
    QTest::mouseRelease(pic, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_TRUE(handlers.calls.isEmpty());
}

TEST_F(ViewsTest, RunModeClicksSwitchOutputsOnlyOnButtonsAndDigitalIndicators) {
    Make(false);
    Add(KindButton, QRect(0, 0, 64, 24));
    Add(KindDSign, QRect(80, 0, 64, 64));
    Add(KindASign, QRect(160, 0, 64, 64));
    Add(KindText, QRect(240, 0, 64, 16));
    // The press at (50, 12) lies outside the button's picture square (4 to 19), so the panel
    // itself takes it.
    QTest::mouseClick(views->Quel_Button_Panel[0], Qt::LeftButton, {}, QPoint(50, 12));
    // A click on the picture reports under the button's name, PP_0, since the picture shares it.
    QTest::mouseClick(views->Quel_Button_Image[0], Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(views->Quel_SignD_Image[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(views->Quel_SignA_Image[0], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(views->Quel_Text[0], Qt::LeftButton, {}, QPoint(2, 2));
    // Analog signs and texts switch nothing, so only buttons and the digital sign appear in the
    // list.
    QTest::mouseDClick(views->Quel_SignD_Image[0], Qt::LeftButton, {}, QPoint(5, 5));
    // The double-click's second press is the double-click, not another click:
    // a fast double-click switches once.
    EXPECT_EQ(handlers.calls,
              QStringList({"ElementOutputClick:PP_0", "ElementOutputClick:PP_0", "ElementOutputClick:ID_0"}));
}

TEST_F(ViewsTest, MouseEventsOverElementsNeverReachTheWindow) {
    Make(true);
    // With mouse tracking on, moves with no button pressed reach the window, so a zero count shows
    // the controls took them.
    window->setMouseTracking(true);
    MouseCounter counter;
    window->installEventFilter(&counter);
    Add(KindDSign, QRect(0, 0, 64, 64));
    Add(KindTrack, QRect(80, 0, 64, 64));
    Add(KindText, QRect(160, 0, 128, 16));
    for (QWidget* w : std::initializer_list<QWidget*>{views->Quel_SignD_Image[0], views->Quel_SignD_Shape[0],
                                                      views->Quel_Slider_Image[0], views->Quel_Text[0]}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // Sent straight to each control; an event the control ignores would pass up to the window
        // and be counted.
        QApplication::sendEvent(w, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    EXPECT_EQ(counter.moves, 0);
    EXPECT_EQ(counter.presses, 0);
    // The window's own background still gets them.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 300), window->mapToGlobal(QPointF(400, 300)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &move);
    // One move on empty background reaches the filter, so the filter itself works.
    EXPECT_EQ(counter.moves, 1);
}

// ---- slots and destruction ----

TEST_F(ViewsTest, LowestFreeSlotIsReusedWithItsRecordAndArraysGrowPerMode) {
    Make(true);
    for (int i = 0; i < 3; ++i) {
        Add(KindDSign, QRect(i * 70, 0, 64, 64));
        // Distinct hosts show which record a reused slot gets back.
        records.ES_DSigns[size_t(i)].sHost = QString("host%1").arg(i);
    }
    EXPECT_EQ(views->Quel_SignD_Image.size(), 3u);
    EXPECT_EQ(views->Quel_SignD_Shape.size(), 3u);
    // The record is disabled as deleting the element would leave it; the record itself is not
    // removed.
    records.ES_DSigns[0].sEnabled = false; // taken up and deleted
    views->DestroyElementControls(KindDSign, 0);
    // The array entries become null after destruction, but stay in place, so slot indices keep
    // their meaning.
    EXPECT_FALSE(views->Quel_SignD_Image[0]);
    EXPECT_FALSE(views->Quel_SignD_Shape[0]);
    EXPECT_FALSE(window->findChild<QWidget*>("ID_0"));
    EXPECT_FALSE(window->findChild<QWidget*>("SD_0"));
    EXPECT_EQ(views->AllocateSlot(KindDSign), 0);
    // Reusing slot 0 keeps its old record contents, host0 here.
    EXPECT_EQ(records.ES_DSigns[0].sHost, "host0");
    views->CreateElementViews(KindDSign, 0, QRect(0, 100, 64, 64));
    EXPECT_TRUE(records.ES_DSigns[0].sEnabled);
    EXPECT_EQ(views->Quel_SignD_Image[0]->objectName(), "ID_0");
    // With slots 0 to 2 taken, the next slot is 3, and the records and both editor arrays grow to
    // 4 entries.
    EXPECT_EQ(views->AllocateSlot(KindDSign), 3);
    EXPECT_EQ(records.ES_DSigns.size(), 4u);
    EXPECT_EQ(views->Quel_SignD_Shape.size(), 4u);
    EXPECT_TRUE(records.ES_DSigns[3].sHost.isEmpty());
    // A slot that is not in the record array creates nothing.
    EXPECT_FALSE(views->CreateSignDImage(PrefixSignDImage, 9, 0, 0, 8, 8));
    // 7 names no kind, so CreateElementViews returns null.
    EXPECT_FALSE(views->CreateElementViews(7, 0, QRect(0, 0, 8, 8)));
    EXPECT_EQ(views->AllocateSlot(KindNone), -1);
}

// A panel file is read in a batch; the slot rule is the same there.
TEST_F(ViewsTest, SlotsInsideABatchFollowTheLowestFreeSlotRule) {
    Make(true);
    // The batch lasts for the test's scope; the rule is checked while it is open.
    const PanelViews::InsertBatch batch(*views);
    for (int i = 0; i < 3; ++i)
        Add(KindDSign, QRect(i * 70, 0, 64, 64));
    // A slot given out but left without views is still the lowest free one.
    EXPECT_EQ(views->AllocateSlot(KindDSign), 3);
    // A slot given out but never given views still counts as free, so asking twice returns 3 both
    // times.
    EXPECT_EQ(views->AllocateSlot(KindDSign), 3);
    views->CreateElementViews(KindDSign, 3, QRect(0, 70, 64, 64));
    views->DestroyElementControls(KindDSign, 1);
    EXPECT_EQ(views->AllocateSlot(KindDSign), 1);
    views->CreateElementViews(KindDSign, 1, QRect(0, 140, 64, 64));
    // Slots 0 to 3 are taken again, so the next one is 4.
    EXPECT_EQ(views->AllocateSlot(KindDSign), 4);
    // Each kind has its own slots, so the first analog sign still gets slot 0.
    EXPECT_EQ(views->AllocateSlot(KindASign), 0);
}

TEST_F(ViewsTest, RunModeSliderSlotsFollowTheTrackBars) {
    Make(false);
    Add(KindTrack, QRect(0, 0, 120, 32));
    Add(KindButton, QRect(0, 40, 64, 24));
    EXPECT_EQ(views->Quel_Slider_Track.size(), 1u);
    // A run-mode slider has only its track bar; its picture array is never filled.
    EXPECT_TRUE(views->Quel_Slider_Image.empty());
    EXPECT_EQ(views->Quel_Button_Image.size(), 1u);
    views->DestroyElementControls(KindButton, 0);
    EXPECT_FALSE(views->Quel_Button_Image[0]);
    EXPECT_FALSE(views->Quel_Button_Panel[0]);
    // Slot use is judged per kind from its own controls: the button slot is free again while the
    // track bar still holds its own.
    EXPECT_TRUE(views->IsSlotFree(KindButton, 0));
    EXPECT_FALSE(views->IsSlotFree(KindTrack, 0));
}

TEST_F(ViewsTest, HandlerMayDestroyTheControlThatCalledIt) {
    Make(true);
    Add(KindDSign, QRect(0, 0, 64, 64));
    // The handler destroys the controls of the very element that called it, from inside its own
    // double-click.
    handlers.onDblClick = [this](QWidget* sender) {
        const ElementRef ref = PanelViews::ElementOf(sender);
        views->DestroyElementControls(ref.Kind, ref.Slot);
    };
    // A QPointer turns null once the picture is really deleted, so the test can tell when that
    // happens.
    QPointer<ElementPicture> picture = views->Quel_SignD_Image[0].data();
    QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(views->Quel_SignD_Image[0]);
    EXPECT_FALSE(views->Quel_SignD_Shape[0]);
    // The picture is still alive but detached from the window, so the handler's caller can return
    // through it.
    EXPECT_NE(picture->parentWidget(), window.get());
    // Deletion is deferred: only processing DeferredDelete events frees the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picture);
}

TEST_F(ViewsTest, ClearAllDestroysEveryElementControlAndKeepsRecords) {
    Make(false);
    Add(KindButton, QRect(0, 0, 64, 24));
    Add(KindDSign, QRect(0, 30, 64, 64));
    Add(KindASign, QRect(70, 30, 64, 64));
    Add(KindText, QRect(0, 100, 64, 16));
    Add(KindTrack, QRect(0, 130, 120, 32));
    auto* other = new QLabel("not an element", window.get());
    // Its name has a button prefix but it is not an element control, so ClearAll must leave it.
    other->setObjectName("PP_99"); // right prefix, wrong type
    views->ClearAll();
    for (QObject* o : window->children())
        EXPECT_FALSE(PanelViews::ElementOf(o).IsElement()) << o->objectName().toStdString();
    EXPECT_EQ(other->parent(), window.get());
    // ClearAll empties the arrays entirely; destroying single elements would only null their
    // entries.
    EXPECT_TRUE(views->Quel_Button_Panel.empty() && views->Quel_Button_Image.empty() &&
                views->Quel_SignD_Image.empty() && views->Quel_SignA_Image.empty() &&
                views->Quel_Text.empty() && views->Quel_Slider_Track.empty());
    // Records survive ClearAll, and slot counting restarts from 0 over them.
    EXPECT_EQ(records.Count(KindButton), 1);
    EXPECT_EQ(records.Count(KindTrack), 1);
    // Slots are allocated afresh, from 0, reusing the records.
    EXPECT_EQ(views->AllocateSlot(KindButton), 0);
}

TEST_F(ViewsTest, SaveOrderIsGraphicThenWindowedEachInInsertionOrder) {
    Make(true);
    Add(KindText, QRect(0, 0, 64, 16));
    Add(KindTrack, QRect(0, 20, 64, 64));
    Add(KindButton, QRect(0, 90, 64, 24));
    Add(KindDSign, QRect(70, 20, 64, 64));
    std::vector<int> kinds;
    // Graphic elements come first, then windowed ones, each group in insertion order, whatever the
    // overall order of adding.
    for (const PanelElementPlace& p : views->ElementsInSaveOrder())
        kinds.push_back(p.Kind);
    EXPECT_EQ(kinds, std::vector<int>({KindTrack, KindDSign, KindText, KindButton}));
    // Each entry carries the element's rectangle; the first is the slider's, though it was added
    // second.
    EXPECT_EQ(views->ElementsInSaveOrder()[0].Rect, QRect(0, 20, 64, 64));
}

// ---- run-mode pictures ----

class PictureRulesTest : public ViewsTest {
protected:
    void SetUp() override {
        // Files go into a temporary directory that is removed with the fixture, and run mode is
        // needed for the picture rules.
        ASSERT_TRUE(dir.isValid());
        Make(false);
    }
    // A w x 1 PNG, so that the loaded picture tells which file it came from.
    QString Png(const QString& name, int width) {
        // The width alone tells which file a loaded picture came from.
        QImage img(width, 1, QImage::Format_ARGB32);
        img.fill(Qt::red);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(PictureRulesTest, AnalogLevelsFromEightDownStrictlyGreater) {
    records.Append(KindASign);
    TES_ASign& a = records.ES_ASigns[0];
    // The default picture is 100 pixels wide, and level pictures are 1 to 8, so every choice is
    // visible.
    a.sI_ImgD = Png("default.png", 100);
    for (int i = 0; i < AnalogLevelCount; ++i) {
        // Levels run 10, 20 and so on up to 80.
        a.sI_Lev[i] = float(10 * (i + 1));
        a.sI_Img[i] = Png(QString("img%1.png").arg(i + 1), i + 1);
    }
    Add(KindASign, QRect(0, 0, 64, 64));
    ElementPicture* pic = views->Quel_SignA_Image[0];
    const struct {
        float value;
        int width; // picture chosen: 1-8 for levels, 100 for the default
    } cases[] = {{20.f, 1},
                 {80.5f, 8},
                 {-5.f, 100},
                 {10.f, 100},
                 {10.5f, 1},
                 {80.f, 7},
                 {std::numeric_limits<float>::quiet_NaN(), 100},
                 {std::numeric_limits<float>::infinity(), 8}};
    for (const auto& c : cases) {
        views->ShowAnalog(0, c.value);
        ASSERT_TRUE(pic->HasPicture()) << c.value;
        EXPECT_EQ(pic->Picture().width(), c.width) << c.value;
    }
    // Only the selected file is tried: a missing img8 leaves no picture at all.
    a.sI_Img[7] = dir.filePath("missing.png");
    // 100 picks level 8, whose file is missing. The default is not tried instead, so the picture
    // is left empty.
    views->ShowAnalog(0, 100.f);
    EXPECT_FALSE(pic->HasPicture());
}

TEST_F(PictureRulesTest, DigitalStatesAndUnloadableFiles) {
    records.Append(KindButton);
    records.Append(KindDSign);
    records.ES_Buttons[0].sI_ImgL = Png("off.png", 3);
    records.ES_Buttons[0].sI_ImgH = Png("on.png", 4);
    // The record is reset to defaults so that only the two paths set below matter.
    records.ES_DSigns[0] = TES_DSign();
    records.ES_DSigns[0].sI_ImgH = dir.filePath("broken.png");
    QFile broken(records.ES_DSigns[0].sI_ImgH);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A PNG signature followed by bytes that cannot be decoded.
    broken.write("\x89PNG\r\n\x1a\nnot really");
    broken.close();
    records.ES_DSigns[0].sI_ImgL = Png("dsign_off.png", 5);
    Add(KindButton, QRect(0, 0, 64, 24));
    Add(KindDSign, QRect(0, 30, 64, 64));
    ElementPicture* button = views->Quel_Button_Image[0];
    ElementPicture* dsign = views->Quel_SignD_Image[0];

    // true shows the high-state file (4 pixels wide) and false the low-state one (3).
    views->ShowDigital(KindButton, 0, true);
    EXPECT_EQ(button->Picture().width(), 4);
    views->ShowDigital(KindButton, 0, false);
    EXPECT_EQ(button->Picture().width(), 3);
    views->ClearPicture(KindButton, 0);
    EXPECT_FALSE(button->HasPicture());

    views->ShowDigital(KindDSign, 0, false);
    EXPECT_EQ(dsign->Picture().width(), 5);
    // A file that fails to decode clears the picture rather than keeping the previous state's.
    views->ShowDigital(KindDSign, 0, true); // damaged file: cleared
    EXPECT_FALSE(dsign->HasPicture());
    records.ES_DSigns[0].sI_ImgH = dir.path(); // a directory
    // Switching to false first makes the next true a real change of state, so the directory path
    // is actually tried.
    views->ShowDigital(KindDSign, 0, false);
    views->ShowDigital(KindDSign, 0, true);
    EXPECT_FALSE(dsign->HasPicture());
}

TEST_F(PictureRulesTest, PictureFormatsAndSymbolicLinks) {
    QImage img(6, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    auto* pic = new ElementPicture(window.get());
    const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
    // bmp and png must always be writable; ico and tiff are skipped where the image plugins lack
    // them.
    for (const char* format : {"bmp", "png", "ico", "tiff"}) {
        if (!supported.contains(format)) {
            EXPECT_STRNE(format, "bmp");
            EXPECT_STRNE(format, "png");
            continue;
        }
        const QString path = dir.filePath(QString("pic.%1").arg(format));
        ASSERT_TRUE(img.save(path, format)) << format;
        // Cleared first, so a picture left from an earlier format cannot pass the size check.
        pic->ClearPicture();
        EXPECT_TRUE(PanelViews::LoadPictureFile(pic, path)) << format;
        EXPECT_EQ(pic->Picture().size(), QSize(6, 2)) << format;
    }
    const QString link = dir.filePath("link.png");
    // The link points at the PNG written above; loading follows it to the image.
    ASSERT_TRUE(QFile::link(dir.filePath("pic.png"), link));
    pic->ClearPicture();
    EXPECT_TRUE(PanelViews::LoadPictureFile(pic, link));
    // The link's target is gone; the failed load clears the picture left by the last success.
    QFile::remove(dir.filePath("pic.png")); // dangling link: cleared
    EXPECT_FALSE(PanelViews::LoadPictureFile(pic, link));
    EXPECT_FALSE(pic->HasPicture());
    // An empty path loads nothing.
    EXPECT_FALSE(PanelViews::LoadPictureFile(pic, QString()));
}

} // namespace

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Both elements name the same two files, written twice with identical content.
TEST_F(PictureRulesTest, PictureFilesAreReadOnceAndUnchangedStatesNotRedrawn) {
    records.Append(KindDSign);
    records.Append(KindDSign);
    for (TES_DSign& d : records.ES_DSigns) {
        d.sI_ImgL = Png("off.png", 3);
        d.sI_ImgH = Png("on.png", 4);
    }
    Add(KindDSign, QRect(0, 0, 64, 64));
    Add(KindDSign, QRect(70, 0, 64, 64));
    ElementPicture* first = views->Quel_SignD_Image[0];
    ElementPicture* second = views->Quel_SignD_Image[1];
    PaintCounter counter;
    first->installEventFilter(&counter);

    views->ShowDigital(KindDSign, 0, true);
    views->ShowDigital(KindDSign, 1, true);
    // One decoded picture shared by both elements.
    EXPECT_EQ(first->Picture().cacheKey(), second->Picture().cacheKey());
    // Lets the pending paints finish, so the counter starts from a settled window.
    QApplication::processEvents();
    const qint64 shown = first->Picture().cacheKey();
    counter.paints = 0;
    // Showing the state already shown changes nothing, so no paint event follows.
    views->ShowDigital(KindDSign, 0, true); // same state: nothing to draw
    QApplication::processEvents();
    EXPECT_EQ(first->Picture().cacheKey(), shown);
    EXPECT_EQ(counter.paints, 0);
    views->ShowDigital(KindDSign, 0, false); // changed: drawn
    QApplication::processEvents();
    EXPECT_EQ(first->Picture().width(), 3);
    EXPECT_GT(counter.paints, 0);

    // The file changes on disk: read again. (A new time, in case the size stays.)
    auto rewrite = [this](int width, int secs) {
        // Png writes the file again; opening it is needed only to set its modification time, moved
        // ahead by secs.
        QFile f(Png("on.png", width));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(secs), QFileDevice::FileModificationTime));
    };
    // A new width and a time 10 seconds ahead make the rewritten file differ in both size and
    // time.
    rewrite(9, 10);
    views->ShowDigital(KindDSign, 0, true);
    EXPECT_EQ(first->Picture().width(), 9);
    // The file goes: no picture; it comes back: shown again.
    ASSERT_TRUE(QFile::remove(dir.filePath("on.png")));
    views->ShowDigital(KindDSign, 0, true);
    // A file that has disappeared leaves no picture, not the earlier decoded one.
    EXPECT_FALSE(first->HasPicture());
    // 20 seconds ahead, so the returning file's time differs from the previous rewrite's as well.
    rewrite(5, 20);
    views->ShowDigital(KindDSign, 0, true);
    EXPECT_EQ(first->Picture().width(), 5);
}
