// The outline of prepared pages, kept as nested "item" elements of the
// document's "outline" element: "text", "page" (0-based) and "top".
#pragma once

#include "report/model/report.h"

class TrpPreviewPages;

class TrpOutline : public TrpCustomOutline {
    QV_CLASS(TrpOutline, TrpCustomOutline)
public:
    explicit TrpOutline(TrpPreviewPages* APreviewPages);

    Integer ItemCount() override;
    void AddItem(const String& Text, Integer Top) override;
    void EnterItem(Integer Index) override;
    void LevelRoot() override;
    void LevelUp() override;
    void ItemInfo(Integer Index, String& Text, Integer& Page, Integer& Top) override;
    void ShiftAfterKeep(TrpXMLItem* Item, Integer NewTop) override;
    TrpXMLItem* LastItem() override;

    // Forgets the current level; the next use starts at the root. Called when
    // the document's elements are freed or replaced.
    void Reset() { current_ = nullptr; }

private:
    TrpXMLItem* Root();
    TrpXMLItem* Current();

    TrpPreviewPages* pages_;
    TrpXMLItem* current_ = nullptr;
};
