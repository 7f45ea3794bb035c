// The preview's outline tree, and its prepared-report files and exports.
#include "report/preview/preview.h"

#include <cstdint>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/tree_view.h"
#include "report/prepared/export_filter.h"
#include "report/support/report_resources.h"

namespace {

// A node carries its entry's page index and top, both whole.
static_assert(sizeof(void*) >= 8, "a node's data holds two 32-bit numbers");

// Packs both numbers into the pointer value itself, so a node owns no memory that would have to be
// freed with it. The page takes the low 32 bits and the top the high 32: page 2 and top 100 give
// 0x0000006400000002. Going through the unsigned type keeps the sign bits of a negative page out
// of the top's half.
void* PlaceData(Integer Page, Integer Top) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(Page)) |
                                   (static_cast<std::uintptr_t>(static_cast<std::uint32_t>(Top)) << 32));
}

void PlaceOf(const void* Data, Integer& Page, Integer& Top) {
    const auto bits = reinterpret_cast<std::uintptr_t>(Data);
    Page = static_cast<Integer>(static_cast<std::uint32_t>(bits));
    Top = static_cast<Integer>(static_cast<std::uint32_t>(bits >> 32));
}

// Recurses through the outline's own cursor: ItemCount and ItemInfo speak of the level it stands
// on, EnterItem goes down into entry i, and LevelUp must follow each descent or the loop would go
// on counting a deeper level. An entry without children ends the recursion with a count of 0.
void AddLevel(TrpCustomOutline* Outline, TTreeNodes* Nodes, TTreeNode* Parent) {
    for (Integer i = 0; i < Outline->ItemCount(); ++i) {
        String text;
        Integer page = 0, top = 0;
        Outline->ItemInfo(i, text, page, top);
        TTreeNode* node = Nodes->AddChildObject(Parent, text, PlaceData(page, top));
        Outline->EnterItem(i);
        AddLevel(Outline, Nodes, node);
        Outline->LevelUp();
    }
}

String FileFilter() { return Resources().Get(L"clQRPfiles") + L" (*.qrp)|*.qrp"; }

}  // namespace

void TrpPreview::SetOutlineVisible(bool Value) {
    outlineVisible_ = Value;
    outlineTree_->SetVisible(Value);
    splitter_->SetVisible(Value);
    if (Value) splitter_->SetLeft(outlineTree_->Left() + outlineTree_->Width());
}

void TrpPreview::SetOutlineWidth(Integer Value) {
    outlineWidth_ = Value;
    outlineTree_->SetWidth(Value);
}

// The outline's cursor is put at the root before the walk and again after it, so entries added
// later start from a known level. The inner block makes EndUpdate run before the first node is
// scrolled into view; without pages the guard still ends the update and the tree stays empty.
void TrpPreview::BuildOutline() {
    TTreeNodes* nodes = outlineTree_->Items();
    {
        nodes->BeginUpdate();
        TScopeExit endUpdate([&] { nodes->EndUpdate(); });
        nodes->Clear();
        TrpCustomPreviewPages* pages = PreviewPages();
        if (!pages) return;
        TrpCustomOutline* outline = pages->Outline();
        outline->LevelRoot();
        AddLevel(outline, nodes, nullptr);
        outline->LevelRoot();
        if (report_->PreviewOptions()->OutlineExpand) outlineTree_->FullExpand();
    }
    if (TTreeNode* first = nodes->GetFirstNode()) first->MakeVisible();
}

void TrpPreview::OutlineClick(TObject*) {
    // The click brings no coordinates, so they come from the message being handled, in screen
    // units. The casts to short keep the negative positions of a monitor left of or above the
    // primary one.
    const DWORD at = GetMessagePos();
    const TPoint point =
        outlineTree_->ScreenToClient(TPoint(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))));
    TTreeNode* node = outlineTree_->GetNodeAt(point.X, point.Y);
    if (!node) return;
    Integer page = 0, top = 0;
    PlaceOf(node->Data(), page, top);
    // Nodes hold a page index from 0 while ShowPageAt takes a number from 1: index 2 shows page 3.
    ShowPageAt(page + 1, top);
    // The tree takes the focus after its click notification: the pages take it then.
    PostMessageW(Handle(), kFocusWorkspace, 0, 0);
}

void TrpPreview::SaveToFile() {
    if (working_ || !PreviewPages()) return;
    TSaveDialog dialog(nullptr);
    dialog.SetFilter(FileFilter());
    if (!dialog.Execute()) return;
    workspace_->Repaint();
    SaveToFile(ChangeFileExt(dialog.FileName(), L".qrp"));
}

void TrpPreview::SaveToFile(const String& FileName) {
    TrpCustomPreviewPages* pages = PreviewPages();
    if (working_ || !pages) return;
    Lock();
    TScopeExit unlock([&] { Unlock(); });
    ShowMessage(Resources().Get(L"clSaving"));
    pages->SaveToFile(FileName);
}

void TrpPreview::LoadFromFile() {
    if (working_ || !PreviewPages()) return;
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(FileFilter());
    if (!dialog.Execute()) return;
    workspace_->Repaint();
    LoadFromFile(dialog.FileName());
}

void TrpPreview::LoadFromFile(const String& FileName) {
    TrpCustomPreviewPages* pages = PreviewPages();
    if (working_ || !pages) return;
    Lock();
    // A refused file leaves the pages as they were; the view shows them again.
    TScopeExit finish([&] {
        // Runs on failure too. The tree and the page list are rebuilt while the view is still
        // locked, and page 1 is selected after the unlocking.
        BuildOutline();
        RebuildPageList();
        Unlock();
        SetPageNo(1);
    });
    ShowMessage(Resources().Get(L"clLoading"));
    pages->LoadFromFile(FileName, true);
    SetOutlineVisible(report_->PreviewOptions()->OutlineVisible);
}

void TrpPreview::Export(TrpExportFilter* Filter) {
    TrpCustomPreviewPages* pages = PreviewPages();
    if (working_ || !pages || !Filter) return;
    pages->ShownPage = pageNo_;
    // Text export of a dot-matrix report goes through the dot-matrix filter when one is
    // registered; other filters stay as passed.
    if (report_->DotMatrixReport() && DotMatrixExportFilter() && Filter->ClassName() == String(L"TrpTextExport"))
        Filter = DotMatrixExportFilter();
    Lock();
    TScopeExit unlock([&] { Unlock(); });
    pages->ExportPages(Filter);
}
