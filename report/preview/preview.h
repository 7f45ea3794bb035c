// The preview control: prepared pages laid out one below the other (or two
// side by side), scaled by a zoom, scrolled, navigated by page number, searched
// for text, with the mouse forwarded to the objects drawn on them.
#pragma once

#include <memory>
#include <vector>

#include "framework/vcl/std_controls.h"
#include "report/model/report.h"
#include "report/output/flat_controls.h"

class TBitmap;
class TMetafile;
class TTreeView;
class TrpExportFilter;
class TrpPreview;
class TrpPreviewPages;

// Where each page lies, in pixels at zoom 1.
class TrpPreviewPageList {
public:
    struct TItem {
        Word Column;  // 0: the first page of its row
        Word Height, Width;
        Integer Top;
    };
    static constexpr Integer kGap = 10;

    void Add(Integer Width, Integer Height);
    void Clear();
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TItem& Items(Integer Index) const { return items_[Index]; }
    Integer PagesPerRow() const { return pagesPerRow_; }
    // Changing it clears the list.
    void SetPagesPerRow(Integer Value);
    Integer MaxWidth() const { return maxWidth_; }
    // The last page whose top is at most Y (+ a fifth of its height unless
    // Exact); -1 when none.
    Integer PageAtOffset(Integer Y, bool Exact, Extended Zoom) const;
    TRect PageBounds(Integer Index, Integer ClientWidth, Extended Zoom) const;
    TPoint Extent(Integer ClientWidth, Extended Zoom) const;

private:
    std::vector<TItem> items_;
    Integer pagesPerRow_ = 1;
    Integer maxWidth_ = 0;
};

class TrpPreviewWorkspace : public TrpScrollWin {
    QV_CLASS(TrpPreviewWorkspace, TrpScrollWin)
public:
    explicit TrpPreviewWorkspace(TComponent* AOwner);
    ~TrpPreviewWorkspace() override;

    TrpPreview* Preview = nullptr;
    TrpPreviewPageList PageList;
    // Searches on from the page to search next; true when it found the text.
    bool FindNext();
    void ForgetSearchPicture();
    // Pages drawn once are kept as pictures at the zoom and colours they were
    // drawn with, while the prepared pages stay as they are; a repaint copies them.
    void ForgetPagePictures();
    Integer PagePictureCount() const { return static_cast<Integer>(pictures_.size()); }
    // Pixels of the pictures kept at most (an A4 page up to zoom 3).
    static constexpr Int64 kPicturePixels = 8 * 1024 * 1024;
    Integer SearchPage = 0;
    // A page change made by scrolling does not scroll again.
    bool NoScroll = false;
    // A scroll made to show a chosen page keeps that page current, though the
    // last pages cannot reach the top of a tall view.
    bool ShowingPage = false;

protected:
    void HorzPositionChanged() override;
    void VertPositionChanged() override;
    void Paint() override;
    void WMPaint(TWMPaint& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    // The preview's keys.
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // The page under (X, Y) of the view, as the mouse handling takes it.
    Integer PageUnder(Integer X, Integer Y);
    void ForwardMouse(Integer X, Integer Y, bool Click, TMouseButton Button, TShiftState Shift);
    // The prepared pages when pictures of them may be kept (they no longer
    // change), else nil.
    TrpPreviewPages* KeepablePages() const;
    struct TShownPage {
        Integer Index;
        TRect Box;
    };
    // The pages in view with their boxes, in page order.
    std::vector<TShownPage> ShownPages();
    // Page Index with its frame and shadow in Box.
    void DrawPage(TCanvas* Canvas, TrpCustomPreviewPages* Pages, Integer Index, const TRect& Box);
    // The kept picture of page Index in a box of Box's size, drawn when there is
    // none; nil for a picture too large to keep.
    TBitmap* PagePicture(TrpPreviewPages* Pages, Integer Index, const TRect& Box);

    Integer lastHorz_ = 0, lastVert_ = 0;
    bool dragging_ = false;
    TPoint lastMouse_;
    Integer searchPictureIndex_ = -1;
    std::unique_ptr<TMetafile> searchPicture_;
    struct TPagePicture {
        Integer Index;
        std::unique_ptr<TBitmap> Bitmap;
    };
    // Most recently used first.
    std::vector<TPagePicture> pictures_;
    // What the kept pictures show.
    struct TPicturesOf {
        TrpPreviewPages* Pages = nullptr;
        Cardinal Revision = 0;
        Extended Zoom = 0;
        TColor Back = 0, Frame = 0;
        bool operator==(const TPicturesOf&) const = default;
    } picturesOf_;
};

using TrpPageChangedEvent = TEvent<void(TObject* Sender, Integer PageNo)>;

class TrpPreview : public TCustomPanel {
    QV_CLASS(TrpPreview, TCustomPanel)
public:
    explicit TrpPreview(TComponent* AOwner);
    ~TrpPreview() override;

    static constexpr Extended kMinZoom = 0.25;
    static constexpr Extended kMinWheelZoom = 0.3;

    TrpReport* Report() const { return report_; }
    TrpCustomPreviewPages* PreviewPages() const;
    // Binds the preview to a report's prepared pages.
    void Connect(TrpReport* AReport);
    // Forgets the report and its prepared pages.
    void Disconnect();

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor Value);
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor Value);
    bool OutlineVisible() const { return outlineVisible_; }
    void SetOutlineVisible(bool Value);
    Integer OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(Integer Value);

    Extended Zoom() const { return zoom_; }
    void SetZoom(Extended Value);
    TrpZoomMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(TrpZoomMode Value);
    // 0 hand, 1 zoom, others the default cursor.
    Integer Tool() const { return tool_; }
    void SetTool(Integer Value);
    Integer PageNo() const { return pageNo_; }
    void SetPageNo(Integer Value);
    Integer PageCount();
    bool Locked() const { return locked_; }
    bool Working() const { return working_; }
    TrpPreviewWorkspace* Workspace() const { return workspace_; }
    TCustomPanel* MessagePanel() const { return messagePanel_; }

    void First() { SetPageNo(1); }
    void Next() { SetPageNo(pageNo_ + 1); }
    void Prior() { SetPageNo(pageNo_ - 1); }
    void Last() { SetPageNo(PageCount()); }
    void AddPage();
    void DeletePage();
    void Clear();
    void Cancel();
    // Starts a search for Text from the top or the current page.
    void Find(const String& Text, bool CaseSensitive, bool FromTop);
    // The search dialog, then the search.
    void Find();
    void FindNext();
    // The print dialog (by the report's print options), then the pages.
    void Print();
    // The page settings of the current page; for all pages they go to the
    // report's pages and the report is prepared again.
    void PageSetup();
    void ShowMessage(const String& Text);
    void HideMessage();
    // Shows the page (1-based) with position Y of its printable area (pixels at
    // zoom 1) at the top of the view.
    void ShowPageAt(Integer PageNo, Integer Y);

    // Called by the report and its engine.
    virtual void InitPreview();
    virtual void Lock();
    virtual void Unlock();
    virtual void PrepareStarted();
    virtual void PageAdded(Integer Index);
    virtual void PrepareFinished();

    // ---- outline, files and export (preview_outline.cpp) ----
    // The tree beside the pages: a click shows its entry's page and place.
    TTreeView* OutlineTree() const { return outlineTree_; }
    void BuildOutline();
    // The prepared report saved or loaded (*.qrp), chosen in a file dialog or
    // named. Errors reach the caller with the preview unlocked; a refused file
    // leaves the pages as they were.
    void SaveToFile();
    void SaveToFile(const String& FileName);
    void LoadFromFile();
    void LoadFromFile(const String& FileName);
    void Export(TrpExportFilter* Filter);

    void RebuildPageList();
    void UpdateZoom();
    void UpdateScrollRanges();
    // Wheel handling of the preview window: the sign of Delta counts.
    void MouseWheel(Integer Delta, bool ZoomWithCtrl);

    TrpPageChangedEvent OnPageChanged;
    TNotifyEvent OnClick;
    // Called after the zoom changed (the preview window's zoom box).
    TNotifyEvent OnZoomChanged;
    // Called when preparing starts, its first page arrived and it ended (the
    // preview window's buttons).
    TNotifyEvent OnWorkingChanged;

    // The process-wide search state.
    struct TSearch {
        String Text;
        bool CaseSensitive = false;
        bool Active = false;
        bool Found = false;
        TRect FoundRect;
        Integer FoundPage = -1;
        Integer LastRecord = -1;
    };
    static TSearch& Search();

protected:
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TrpPreviewWorkspace;
    // The report went: no pages to show.
    void ReportGone();
    void PageChanged();
    bool ButtonAllowed(TrpPreviewButton Button) const;
    void OutlineClick(TObject* Sender);
    static constexpr UINT kFocusWorkspace = WM_USER + 1;

    TrpReport* report_ = nullptr;
    TrpPreviewWorkspace* workspace_;
    TTreeView* outlineTree_;
    TSplitter* splitter_;
    TCustomPanel* messagePanel_;
    TLabel* messageLabel_;
    TColor backColor_;
    TColor frameColor_ = clBlack;
    bool outlineVisible_ = false;
    Integer outlineWidth_ = 120;
    Integer pageNo_ = 1;
    Extended zoom_ = 1.0;
    TrpZoomMode zoomMode_ = zmDefault;
    Integer tool_ = 0;
    bool locked_ = false;
    bool working_ = false;
    Integer refreshInterval_ = 20;
    DWORD firstPageTick_ = 0;
};
