// The tree view's custom drawing of the control and its items.
#include "framework/vcl/tree_view.h"

// --- Custom drawing ----------------------------------------------------------------

bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    // The plain handler counts at cdPrePaint alone, while the advanced one counts at either stage.
    // With just OnCustomDraw assigned, (dtControl, cdPrePaint) gives true and (dtControl,
    // cdPostPaint) false, so CustomDrawNotify asks for no post-paint call.
    if (Target == dtControl) return (Stage == cdPrePaint && OnCustomDraw.Assigned()) || OnAdvancedCustomDraw.Assigned();
    return (Stage == cdPrePaint && OnCustomDrawItem.Assigned()) || OnAdvancedCustomDrawItem.Assigned();
}

// Both handlers get the same defaultDraw. The advanced one runs second, so it sees the plain
// handler's answer and has the last word. With no handler the result is true and the window draws
// as usual.
bool TCustomTreeView::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
    bool defaultDraw = true;
    if (Stage == cdPrePaint && OnCustomDraw.Assigned()) OnCustomDraw(this, ARect, defaultDraw);
    if (OnAdvancedCustomDraw.Assigned()) OnAdvancedCustomDraw(this, ARect, Stage, defaultDraw);
    return defaultDraw;
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                     bool& PaintImages) {
    bool defaultDraw = true;
    if (Stage == cdPrePaint && OnCustomDrawItem.Assigned()) OnCustomDrawItem(this, Node, State, defaultDraw);
    if (OnAdvancedCustomDrawItem.Assigned())
        OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, defaultDraw);
    return defaultDraw;
}

void TCustomTreeView::CustomDrawNotify(TWMNotify& Message) {
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(Message.NMHdr);
    NMCUSTOMDRAW& cd = draw->nmcd;
    Message.Result = CDRF_DODEFAULT;
    const TRect rect(cd.rc.left, cd.rc.top, cd.rc.right, cd.rc.bottom);
    switch (cd.dwDrawStage) {
    case CDDS_PREPAINT: {
        if (IsCustomDrawn(dtControl, cdPrePaint)) {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            // A false answer ends the notification here, so neither item notifications nor a
            // control post-paint are requested for this pass.
            if (!CustomDraw(rect, cdPrePaint)) {
                Message.Result = CDRF_SKIPDEFAULT;
                return;
            }
        }
        if (IsCustomDrawn(dtItem, cdPrePaint) || IsCustomDrawn(dtItem, cdPostPaint))
            Message.Result |= CDRF_NOTIFYITEMDRAW;
        if (IsCustomDrawn(dtControl, cdPostPaint)) Message.Result |= CDRF_NOTIFYPOSTPAINT;
        break;
    }
    case CDDS_POSTPAINT: {
        TCanvasContextScope scope(*canvas_, cd.hdc);
        CustomDraw(rect, cdPostPaint);
        break;
    }
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPOSTPAINT: {
        auto* node = reinterpret_cast<TTreeNode*>(cd.lItemlParam);
        // An item without a node keeps the CDRF_DODEFAULT set at the top and is drawn by the
        // window alone.
        if (!node) break;
        const TCustomDrawStage stage = cd.dwDrawStage == CDDS_ITEMPREPAINT ? cdPrePaint : cdPostPaint;
        const TCustomDrawState state = TCustomDrawState::FromBits(cd.uItemState & 0x1FFF);
        bool paintImages = true;
        bool defaultDraw = true;
        TColor textColor = clNone, backColor = clNone;
        {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            // The canvas is shared by all items, so font and brush go back to the control's own
            // before each one. Otherwise a colour that a handler chose for one item would carry
            // over to the next, and the comparison below would have no fixed base.
            canvas_->SetFont(Font());
            canvas_->Brush()->SetColor(Color());
            const TColor fontBefore = canvas_->Font()->Color(), brushBefore = canvas_->Brush()->Color();
            defaultDraw = CustomDrawItem(node, state, stage, paintImages);
            // Just a changed colour is passed on; clNone stands for "left alone". If the handler
            // sets the very colour that was there before, the window's own choice in clrText
            // stays.
            if (canvas_->Font()->Color() != fontBefore) textColor = canvas_->Font()->Color();
            if (canvas_->Brush()->Color() != brushBefore) backColor = canvas_->Brush()->Color();
        }
        // After painting there is nothing left to skip or recolour, so the handler's answer and
        // colours are dropped.
        if (stage == cdPostPaint) break;
        if (!defaultDraw) {
            Message.Result = CDRF_SKIPDEFAULT;
            break;
        }
        if (textColor != clNone) draw->clrText = ColorToRGB(textColor);
        if (backColor != clNone) draw->clrTextBk = ColorToRGB(backColor);
        // The item draws in the canvas's font, which lives on in the canvas.
        SelectObject(cd.hdc, canvas_->Font()->Handle());
        // CDRF_NEWFONT tells the window that another font was selected into its device context. It
        // is assigned first and the post-paint flag is added after it; the other order would lose
        // the flag.
        Message.Result = CDRF_NEWFONT;
        if (IsCustomDrawn(dtItem, cdPostPaint)) Message.Result |= CDRF_NOTIFYPOSTPAINT;
        break;
    }
    default: break;
    }
}
