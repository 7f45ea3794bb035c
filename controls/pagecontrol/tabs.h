// The tab collection of a tab control: TqxTab, TqxTabs (a string list whose line
// i is tab i's caption and whose object slot is its Object) and TqxVisibleTabList,
// the ascending indexes of the visible tabs. A tab tells its control of every
// change through TqxTabs::TabChanged; changes made while the control loads or
// goes never reach the layout or the painter.
#pragma once

#include <memory>
#include <vector>

#include "controls/pagecontrol/tab_types.h"
#include "framework/rtl/string_lists.h"

class TBitmap;
class TqxCustomTabControl;
class TqxTabs;

class TqxTab : public TPersistent {
    QV_CLASS(TqxTab, TPersistent)
public:
    TqxTab(TqxTabs* ATabs, Integer AIndex);
    // Detaches itself from the collection.
    ~TqxTab() override;

    // Published.
    const String& Caption() const { return caption_; }
    void SetCaption(const String& Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool Value);
    // The control's image index for the tab (its stored one, OnGetImageIndex, the image list).
    Integer ImageIndex() const;
    void SetImageIndex(Integer Value);
    bool IsImageIndexStored() const { return storedImageIndex_ != index_; }
    bool Selected() const { return selected_; }
    void SetSelected(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);

    TqxTabs* Tabs() const { return tabs_; }
    TqxCustomTabControl* Control() const;
    Integer Index() const { return index_; }
    Integer StoredImageIndex() const { return storedImageIndex_; }
    TObject* Object() const { return object_; }
    void SetObject(TObject* Value) { object_ = Value; }

    // Geometry, written by the layout (control coordinates).
    Integer Left = 0;
    Integer Top = 0;
    Integer NormalWidth = 0;
    TqxPCTabCorrection Correction;
    Integer Line = 0;
    Integer VisibleRow = 0;

    TBitmap* TextBitmap() const { return textBitmap_.get(); }
    void SetTextBitmap(std::unique_ptr<TBitmap> Value);
    void DropTextBitmap();
    TBitmap* NativeBitmap() const { return nativeBitmap_.get(); }
    // A 32-bit bitmap of the size, made when missing.
    TBitmap* PrepareNativeBitmap(Integer AWidth, Integer AHeight);
    void DropNativeBitmap();

    Integer VisibleIndex() const;
    bool RealEnabled() const;
    bool IsMainTab() const;
    bool IsHotTrack() const;
    bool IsPressed() const;
    bool IsFocused() const;
    Integer NormalLongitude() const;
    TRect GetNormalRect() const;
    TRect GetFullRect();
    TRect GetVisibleRect();
    bool IsShown() { return !GetVisibleRect().IsEmpty(); }
    TqxTabPosition PaintingPosition() const;
    // 1 to 12 from PaintingPosition and the control's TextDirection.
    Integer PaintingPositionIndex() const;

    void Changed(TqxPCTabPropertyChanged APropertyChanged);

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend class TqxTabs;

    TqxTabs* tabs_;
    Integer index_;
    Integer storedImageIndex_;
    String caption_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    bool visible_ = true;
    TObject* object_ = nullptr;
    std::unique_ptr<TBitmap> textBitmap_;
    std::unique_ptr<TBitmap> nativeBitmap_;
};

class TqxTabs : public TStrings {
    QV_CLASS(TqxTabs, TStrings)
public:
    explicit TqxTabs(TqxCustomTabControl* AParent);
    ~TqxTabs() override;

    TqxCustomTabControl* Parent() const { return parent_; }
    Integer TabNormalHeight = 0;

    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Move(Integer CurIndex, Integer NewIndex) override;

    TqxTab* GetTab(Integer Index) const;
    TqxTab* operator[](Integer Index) const { return GetTab(Index); }
    TqxTab* GetVisibleTab(Integer VisibleIndex) const;
    Integer VisibleTabsCount() const;

    void TabChanged(Integer VisibleIndex, TqxPCTabPropertyChanged APropertyChanged);
    void DropTextBitmaps();
    void SetHotTrackTab(Integer VisibleIndex);
    void UpdateMainTab();
    void SetFocusedTab(Integer VisibleIndex);
    void RefreshTabImages();

protected:
    String Get(Integer Index) const override;
    Integer GetCount() const override { return static_cast<Integer>(tabs_.size()); }
    TObject* GetObject(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    void PutObject(Integer Index, TObject* AObject) override;

    virtual void DetachTab(Integer Index);
    [[noreturn]] virtual void Error(const wchar_t* AMethodName, Integer Index) const;

private:
    friend class TqxTab;
    void RenumberTabs(Integer AFirst, Integer ALast);
    void RebuildVisibleList();

    TqxCustomTabControl* parent_;
    std::vector<TqxTab*> tabs_;  // owned
    bool notifying_ = false;
    bool deleting_ = false;
};

class TqxVisibleTabList : public TObject {
    QV_CLASS(TqxVisibleTabList, TObject)
public:
    explicit TqxVisibleTabList(TqxCustomTabControl* AParent) : parent_(AParent) {}

    Integer Count() const { return static_cast<Integer>(indexes_.size()); }
    TqxTab* GetTab(Integer VisibleIndex) const;
    // By halving: True and the position when present, else False and the insertion position.
    bool Find(Integer Index, Integer& Position) const;
    void Add(Integer Index);
    void Remove(Integer Index);
    void Rebuild();
    Integer IndexOfTab(Integer Index) const;
    Integer operator[](Integer VisibleIndex) const { return indexes_[static_cast<size_t>(VisibleIndex)]; }

private:
    TqxCustomTabControl* parent_;
    std::vector<Integer> indexes_;
};
