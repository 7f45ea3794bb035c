// The status bar: TStatusBar over the system's status window, with its panels
// (TStatusPanels of TStatusPanel) or one simple panel across the whole bar.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <memory>

#include "framework/rtl/alignment.h"
#include "framework/rtl/collection.h"
#include "framework/vcl/controls.h"

// Declares a status bar in three cooperating types. The bar owns one collection through panels_,
// the collection points back to the bar through statusBar_, and each item holds the settings of a
// single panel. Because the collection is a friend of the bar, its Update override can reach the
// private UpdatePanels and UpdatePanel. The bar keeps both the panels and the simple text, so
// simplePanel_ can choose between them without either being discarded.
class TStatusBar;
class TStatusPanel;

QV_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
QV_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusPanel : public TCollectionItem {
    QV_CLASS(TStatusPanel, TCollectionItem)
public:
    explicit TStatusPanel(TCollection* Collection);
    void Assign(TPersistent* Source) override;
    String DisplayName() override;

    const String& Text() const { return text_; }
    void SetText(const String& Value);
    Integer Width() const { return width_; }
    void SetWidth(Integer Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel Value);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle Value);

private:
    String text_;
    // A new panel starts 50 wide, left-aligned, lowered and drawn as text until a setter changes
    // it.
    Integer width_ = 50;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
    TStatusPanelStyle style_ = psText;
};

class TStatusPanels : public TCollection {
    QV_CLASS(TStatusPanels, TCollection)
public:
    explicit TStatusPanels(TStatusBar* StatusBar);
    // The cast is unchecked, so the collection must hold nothing but TStatusPanel items; Add
    // relies on the same rule.
    TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
    TStatusPanel* operator[](int Index) const { return Items(Index); }
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusBar* StatusBar() const { return statusBar_; }

protected:
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

private:
    // A plain back pointer that owns nothing: the bar owns this collection, so deleting the bar
    // from here would destroy it twice.
    TStatusBar* statusBar_;
};

class TStatusBar : public TWinControl {
    QV_CLASS(TStatusBar, TWinControl)
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return panels_.get(); }
    // Passes Value to Assign on the existing collection instead of taking the pointer, so panels_
    // stays the bar's own object and the caller keeps ownership of Value.
    void SetPanels(TStatusPanels* Value) { panels_->Assign(Value); }
    // One panel over the whole bar showing SimpleText instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool Value);
    const String& SimpleText() const { return simpleText_; }
    void SetSimpleText(const String& Value);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool Value);
    // Draws on the bar; while a panel is drawn, on the context being drawn.
    TCanvas* Canvas() { return canvas_.get(); }
    // The native panel's rectangle in the bar.
    TRect PanelRect(int Index);

    TDrawPanelEvent OnDrawPanel;

protected:
    friend class TStatusPanels;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

private:
    void UpdatePanels();
    void UpdatePanel(int Index);
    void CNDrawItem(TWMDrawItem& Message);

    std::unique_ptr<TStatusPanels> panels_;
    // Declared after panels_, so it is destroyed first when the bar goes away.
    std::unique_ptr<TControlCanvas> canvas_;
    bool simplePanel_ = false;
    String simpleText_;
    bool sizeGrip_ = true;
};
