// Edit buttons: defaults, the default button, visible captions, widths and glyphs,
// change notification through the collection, assignment, and the button view
// info's update region and repaint.
#include "controls/editcore/edit_buttons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/shared_classes.h"
#include "framework/rtl/properties.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "tests/support/test_support.h"

namespace {

// Covers the button collection, its items and the view info that describes one painted button. The
// collection tests hang a ChangeLog on OnChange and work by zeroing log.count, acting and
// comparing the count. Adding a button is itself a change, so the count is zeroed after the
// buttons are made. The view info tests use no collection: they set up an old and a new state and
// look at the resulting region, at the copied fields or at the form's update rectangle.
struct ChangeLog : TObject {
    int count = 0;
    TObject* sender = nullptr;
    void Changed(TObject* Sender) {
        ++count;
        sender = Sender;
    }
};

// The collection has no owner, so nothing above it can be in design state and its buttons count as
// made at run time.
struct ButtonsTest : ::testing::Test {
    void SetUp() override { buttons.OnChange = TNotifyEvent(&log, &ChangeLog::Changed); }
    TqxEditButtons buttons{nullptr};
    ChangeLog log;
};

TEST_F(ButtonsTest, NewButtonDefaults) {
    TqxEditButton* button = buttons.Add();
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(button->Visible());
    EXPECT_TRUE(button->Stretchable());
    EXPECT_FALSE(button->LeftAlignment());
    EXPECT_FALSE(button->Default());  // created at run time
    EXPECT_EQ(button->Kind(), bkDown);
    EXPECT_EQ(button->Width(), 0);
    EXPECT_EQ(button->TextColor(), clBtnText);
    EXPECT_EQ(button->GlyphIfAny(), nullptr);
    EXPECT_EQ(buttons.Count(), 1);
    EXPECT_EQ(buttons.Items(0), button);
}

// The design state sits on the component, two owners above the collection, and still has to reach
// Add(). Only the first Add() makes a default button; the second finds one already there.
TEST(EditButtons, FirstButtonAddedAtDesignTimeIsTheDefault) {
    TComponent editor(nullptr);
    editor.SetDesigning(true);
    TqxInterfacedPersistent properties(&editor);
    TqxEditButtons buttons(&properties);
    EXPECT_EQ(buttons.Owner(), &properties);
    TqxEditButton* first = buttons.Add();
    TqxEditButton* second = buttons.Add();
    EXPECT_TRUE(first->Default());
    EXPECT_FALSE(second->Default());
}

TEST_F(ButtonsTest, EverySetterNotifiesTheCollectionOnceWhenTheValueChanges) {
    TqxEditButton* button = buttons.Add();
    log.count = 0;
    TBitmap glyph;
    glyph.SetSize(4, 4);
    // Each value differs from what a new button starts with (Enabled true, Kind bkDown, Width 0
    // and so on), so the first call is a real change. A new row must keep to that, or its first
    // count stays 0. The values also stay on the button for the checks after the loop.
    const struct {
        const char* name;
        std::function<void()> change;
    } setters[] = {
        {"Caption", [&] { button->SetCaption(L"&Go"); }},
        {"Enabled", [&] { button->SetEnabled(false); }},
        {"Kind", [&] { button->SetKind(bkText); }},
        {"LeftAlignment", [&] { button->SetLeftAlignment(true); }},
        {"Stretchable", [&] { button->SetStretchable(false); }},
        {"TextColor", [&] { button->SetTextColor(clRed); }},
        {"Visible", [&] { button->SetVisible(false); }},
        {"Width", [&] { button->SetWidth(20); }},
        {"Default", [&] { button->SetDefault(true); }},
    };
    for (const auto& setter : setters) {
        log.count = 0;
        setter.change();
        EXPECT_EQ(log.count, 1) << setter.name;
        EXPECT_EQ(log.sender, &buttons) << setter.name;
        setter.change();  // the same value again
        EXPECT_EQ(log.count, 1) << setter.name;
    }
    // A negative width is ignored; a later positive one is taken.
    log.count = 0;
    // Width is still 20 from the table above, so an ignored -5 shows as 20 with no notification,
    // and 7 then replaces it.
    button->SetWidth(-5);
    EXPECT_EQ(button->Width(), 20);
    EXPECT_EQ(log.count, 0);
    button->SetWidth(7);
    EXPECT_EQ(button->Width(), 7);
    // A glyph: set, drawn into, cleared (also when there is none).
    log.count = 0;
    // Setting a glyph may notify more than once, so the test asks for at least one notification
    // and not for an exact number.
    button->SetGlyph(&glyph);
    EXPECT_GE(log.count, 1);
    EXPECT_EQ(button->GlyphIfAny()->Width(), 4);
    log.count = 0;
    // No setter of the button runs here. The bitmap reports the drawn pixel itself, and the button
    // has to pass that on to the collection.
    button->GetGlyph()->Canvas()->SetPixels(1, 1, clRed);
    EXPECT_GE(log.count, 1);
    log.count = 0;
    button->SetGlyph(nullptr);
    EXPECT_EQ(button->GlyphIfAny(), nullptr);
    button->SetGlyph(nullptr);
    // Both clearing calls count, 1 + 1 = 2, although the second found no glyph. Unlike the setters
    // in the table, SetGlyph does not keep quiet when nothing changes.
    EXPECT_EQ(log.count, 2);
    // Reading the glyph makes an empty one.
    TBitmap* made = button->Glyph();
    // Code that only wants to know whether there is a glyph has to ask GlyphIfAny(), which was
    // null just before and creates nothing.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Empty());
    // Changes inside an update are told once at its end.
    log.count = 0;
    // Kind goes from bkText to bkEllipsis and Width from 7 to 30. That would be two notifications
    // outside the update; here it is 0 until EndUpdate and then 1.
    buttons.BeginUpdate();
    button->SetKind(bkEllipsis);
    button->SetWidth(30);
    EXPECT_EQ(log.count, 0);
    buttons.EndUpdate();
    EXPECT_EQ(log.count, 1);
}

TEST_F(ButtonsTest, OneDefaultButtonAndVisibleCount) {
    TqxEditButton* first = buttons.Add();
    TqxEditButton* second = buttons.Add();
    TqxEditButton* third = buttons.Add();
    first->SetDefault(true);
    // Setting Default on one button takes it from the button that had it, so at most one button
    // holds it.
    second->SetDefault(true);
    EXPECT_FALSE(first->Default());
    EXPECT_TRUE(second->Default());
    EXPECT_FALSE(third->Default());
    second->SetDefault(false);
    EXPECT_FALSE(second->Default());
    EXPECT_EQ(buttons.GetVisibleCount(), 3);
    third->SetVisible(false);
    EXPECT_EQ(buttons.GetVisibleCount(), 2);
    // Adding and deleting buttons are changes too.
    log.count = 0;
    buttons.Add();
    EXPECT_EQ(log.count, 1);
    // The count is not zeroed after Add(), so it goes from 1 to 2. The buttons behind index 0 move
    // down by one, which brings second from index 1 to 0.
    buttons.Delete(0);
    EXPECT_EQ(log.count, 2);
    EXPECT_EQ(buttons.Items(0), second);
}

TEST_F(ButtonsTest, VisibleCaptionLosesHotKeyPrefixes) {
    // A single & is dropped and a double one leaves one. An & with nothing after it becomes an
    // underscore, so "Save&" gives "Save_". Caption() keeps the text as it was set.
    const struct {
        const wchar_t* caption;
        const wchar_t* visible;
    } cases[] = {{L"&Open", L"Open"}, {L"A&&B", L"A&B"}, {L"Save&", L"Save_"}, {L"Plain", L"Plain"}, {L"", L""}};
    TqxEditButton* button = buttons.Add();
    button->SetCaption(L"x");
    for (const auto& c : cases) {
        button->SetCaption(c.caption);
        EXPECT_EQ(button->Caption(), c.caption);
        EXPECT_EQ(button->VisibleCaption(), c.visible) << c.caption;
    }
}

TEST_F(ButtonsTest, AssignCopiesEveryValueAsOneChange) {
    TqxEditButtons others(nullptr);
    // The source lives in a collection without a handler, so its setters do not reach the log. Its
    // values differ from a new button's, so a value that Assign left out would show up below.
    TqxEditButton* source = others.Add();
    source->SetCaption(L"&More");
    source->SetEnabled(false);
    source->SetKind(bkGlyph);
    source->SetLeftAlignment(true);
    source->SetStretchable(false);
    source->SetTextColor(clNavy);
    source->SetVisible(false);
    source->SetWidth(25);
    source->GetGlyph()->SetSize(6, 5);
    TqxEditButton* target = buttons.Add();
    log.count = 0;
    target->Assign(source);
    // Nine values were copied, glyph included, yet the collection is told once.
    EXPECT_EQ(log.count, 1);
    EXPECT_EQ(target->Caption(), L"&More");
    EXPECT_EQ(target->VisibleCaption(), L"More");
    EXPECT_FALSE(target->Enabled());
    EXPECT_EQ(target->Kind(), bkGlyph);
    EXPECT_TRUE(target->LeftAlignment());
    EXPECT_FALSE(target->Stretchable());
    EXPECT_EQ(target->TextColor(), clNavy);
    EXPECT_FALSE(target->Visible());
    EXPECT_EQ(target->Width(), 25);
    ASSERT_NE(target->GlyphIfAny(), nullptr);
    EXPECT_EQ(target->GlyphIfAny()->Width(), 6);
    // The glyph is copied into a bitmap of the target's own. With a shared one, drawing on either
    // button's glyph would change both.
    EXPECT_NE(target->GlyphIfAny(), source->GlyphIfAny());
    // A whole collection copies item by item.
    buttons.Assign(&others);
    ASSERT_EQ(buttons.Count(), 1);
    EXPECT_EQ(buttons.Items(0)->Kind(), bkGlyph);
    // A persistent object of an unrelated class: a button cannot take values from it, and Assign
    // has to say so with an exception and not leave the button silently unchanged.
    TqxEditButtonViewInfo notAButton;
    // Assigning the collection replaced its items: target is gone.
    EXPECT_THROW(buttons.Items(0)->Assign(&notAButton), EConvertError);
}

// The comparison is exact, order included, so publishing, dropping or renaming a property fails
// here. Published names are what form files store, so a rename also affects saved forms. TextColor
// has a setter but is not published.
TEST(EditButtons, PublishedList) {
    const TClass cls = TqxEditButton::StaticClass();
    std::vector<String> names;
    for (const TPropInfo* prop : cls->Properties()) names.push_back(prop->Name);
    EXPECT_EQ(names, (std::vector<String>{L"Caption", L"Default", L"Enabled", L"Glyph", L"Kind", L"LeftAlignment",
                                          L"Stretchable", L"Visible", L"Width"}));
}

// Button view infos -----------------------------------------------------------------

TEST(EditButtonViewInfo, UpdateRegionOnlyForPaintedChanges) {
    TqxEditButtonViewInfo old, now;
    old.Bounds = now.Bounds = TRect(10, 2, 27, 20);
    old.Data.State = now.Data.State = ebsNormal;
    now.Data.Caption = L"changed";  // not painted differently by itself
    // The caller owns the returned region. "Nothing to repaint" is an empty region, not a null
    // pointer, so callers can ask IsEmpty() directly.
    std::unique_ptr<TqxRegion> same(now.GetUpdateRegion(&old));
    EXPECT_TRUE(same->IsEmpty());
    const struct {
        const char* what;
        std::function<void(TqxEditButtonViewInfo&)> change;
    } changes[] = {
        {"state", [](TqxEditButtonViewInfo& v) { v.Data.State = ebsHot; }},
        {"style", [](TqxEditButtonViewInfo& v) { v.Data.Style = btsFlat; }},
        {"colour", [](TqxEditButtonViewInfo& v) { v.Data.BackgroundColor = clRed; }},
        {"native state", [](TqxEditButtonViewInfo& v) { v.Data.NativeState = 2; }},
    };
    for (const auto& c : changes) {
        // A fresh copy for each row keeps the rows apart: the one painted field changed by the row
        // is the only cause of a non-empty region, which then covers the button's whole bounds.
        TqxEditButtonViewInfo changed;
        changed.Assign(&now);
        c.change(changed);
        std::unique_ptr<TqxRegion> region(changed.GetUpdateRegion(&old));
        EXPECT_FALSE(region->IsEmpty()) << c.what;
        EXPECT_EQ(region->BoundsRect(), now.Bounds) << c.what;
    }
}

TEST(EditButtonViewInfo, AssignCopiesWhatIsPainted) {
    TqxEditButtonViewInfo source, target;
    source.Bounds = TRect(1, 2, 3, 4);
    source.Data.BackgroundColor = clAqua;
    source.Data.NativeState = 3;
    source.Data.Style = btsOffice11;
    source.Data.State = ebsPressed;
    // Set only to show that Assign leaves it out: the target's Width is still 0 at the end.
    source.Width = 99;
    target.Assign(&source);
    EXPECT_EQ(target.Bounds, source.Bounds);
    EXPECT_EQ(target.Data.BackgroundColor, clAqua);
    EXPECT_EQ(target.Data.NativeState, 3);
    EXPECT_EQ(target.Data.Style, btsOffice11);
    EXPECT_EQ(target.Data.State, ebsPressed);
    EXPECT_EQ(target.Width, 0);
}

TEST(EditButtonViewInfo, RepaintInvalidatesTheMovedBounds) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
    form->SetBounds(50, 50, 200, 120);
    form->Show();
    qvtest::PumpPending();
    // Showing the form leaves areas waiting to be painted. Validating them first means that an
    // update rectangle found later comes from Repaint.
    ValidateRect(form->WindowHandle(), nullptr);
    TqxEditButtonViewInfo old, now;
    old.Bounds = now.Bounds = TRect(10, 5, 30, 25);
    // Equal bounds and data: Repaint answers False and invalidates nothing, so GetUpdateRect finds
    // no update area either.
    EXPECT_FALSE(now.Repaint(form.get(), &old, TPoint(3, 4)));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(form->WindowHandle(), &update, FALSE));
    now.Data.State = ebsPressed;
    EXPECT_TRUE(now.Repaint(form.get(), &old, TPoint(3, 4)));
    ASSERT_TRUE(GetUpdateRect(form->WindowHandle(), &update, FALSE));
    // The bounds (10, 5, 30, 25) are moved by the offset (3, 4), which gives (13, 9, 33, 29) in
    // the form's coordinates.
    EXPECT_EQ(TRect(update.left, update.top, update.right, update.bottom), TRect(13, 9, 33, 29));
}

}  // namespace
