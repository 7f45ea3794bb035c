// What a blob editor, or a cell painting a blob value without one, shows: an
// icon of the kind of data and whether there is any, a fixed word such as
// "(MEMO)", or the first line of a text.
#pragma once

#include "controls/editors/dropdown/drop_down_edit.h"

class TImageList;
class TqxCustomBlobEditProperties;

// The icons: blob, memo, picture and OLE, each without data then with data.
TImageList* BlobImages();
void CreateBlobImages();
void FreeBlobImages();

// The text that stands for a blob value (AFullText: a memo's whole text).
String GetBlobDisplayText(const Variant& AValue, TqxCustomBlobEditProperties* AProperties, bool AFullText);

class TqxBlobEditViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxBlobEditViewInfo, TqxCustomTextEditViewInfo)
public:
    TRect IconRect;
    Integer IconIndex = -1;  // -1: the text shows instead
    bool Transparent = false;
    bool ShowFocus = false;  // a focused editor on a form with its popup closed

    void OffsetRects(Integer DX, Integer DY) override;
    bool IsTextHintNeededInBounds(TqxCanvas*, const TPoint&, String& AText, bool&, TRect&, const TRect&) override {
        AText.clear();
        return false;
    }
    void InternalPaint(TqxCanvas* ACanvas) override;
};

class TqxBlobEditViewData : public TqxCustomDropDownEditViewData {
    QV_CLASS(TqxBlobEditViewData, TqxCustomDropDownEditViewData)
public:
    using TqxCustomDropDownEditViewData::TqxCustomDropDownEditViewData;

    void EditValueToDisplayText(const Variant& AEditValue, String& AText) override;
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void CalculateTextParams(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo) override;
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                    const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) override;

private:
    TqxCustomBlobEditProperties* BlobProperties() const;
};
