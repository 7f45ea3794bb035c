/*
 * Keeps the report outline as a tree of XML elements inside the prepared document and tracks a
 * current level in it. AddItem appends below that level and makes the new entry current, so the
 * next entry nests inside it unless LevelUp or LevelRoot is called in between. Entries are read by
 * entering a level and asking for its children by index. ShiftAfterKeep moves later entries along
 * when their content goes to the next page.
 */
#include "report/prepared/outline.h"

#include <string>

#include "framework/rtl/strings.h"
#include "report/model/xml_serializer.h"
#include "report/prepared/preview_pages.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpOutline) {}

namespace {

Integer IntegerAttribute(const TrpXMLItem* Item, const char* Name) {
    // Text that is not a number counts as 0.
    return StrToIntDef(ReportBytesToString(Item->Attribute(Name)), 0);
}

void SetIntegerAttribute(TrpXMLItem* Item, const char* Name, Integer Value) {
    Item->SetAttribute(Name, std::to_string(Value));
}

// The last element of Item's subtree in document order.
TrpXMLItem* LastDescendant(TrpXMLItem* Item) {
    while (Item->Count() > 0) Item = Item->Items(Item->Count() - 1);
    // An element without children is its own last descendant.
    return Item;
}

// The element after Item in document order within Root's subtree, nil after the last.
TrpXMLItem* NextInOrder(TrpXMLItem* Item, const TrpXMLItem* Root) {
    if (Item->Count() > 0) return Item->Items(0);
    // Climbs until an ancestor has a next sibling. With A holding A1 and A2, followed by B, the
    // step from A2 goes up to A and on to B. Stopping at Root keeps the walk out of the document's
    // other sections.
    while (Item != Root && Item->Parent) {
        TrpXMLItem* parent = Item->Parent;
        const int index = parent->IndexOf(Item);
        if (index + 1 < parent->Count()) return parent->Items(index + 1);
        Item = parent;
    }
    return nullptr;
}

}  // namespace

TrpOutline::TrpOutline(TrpPreviewPages* APreviewPages) : TrpCustomOutline(APreviewPages), pages_(APreviewPages) {}

TrpXMLItem* TrpOutline::Root() { return pages_->Document().Root()->FindItem("outline"); }

TrpXMLItem* TrpOutline::Current() {
    // Looked up on first use and after Reset, so a freed element must not stay cached here.
    if (!current_) current_ = Root();
    return current_;
}

Integer TrpOutline::ItemCount() { return Current()->Count(); }

void TrpOutline::AddItem(const String& Text, Integer Top) {
    TrpXMLItem* item = Current()->Add();
    item->Name = "item";
    item->SetAttribute("text", ReportStringToBytes(Text));
    SetIntegerAttribute(item, "page", pages_->CurPage);
    SetIntegerAttribute(item, "top", Top);
    // Makes the new entry the level for the next one: two calls in a row give a parent and its
    // child, not siblings.
    current_ = item;
}

void TrpOutline::EnterItem(Integer Index) {
    TrpXMLItem* current = Current();
    // An index out of range leaves the level as it is.
    if (Index >= 0 && Index < current->Count()) current_ = current->Items(Index);
}

void TrpOutline::LevelRoot() { current_ = Root(); }

void TrpOutline::LevelUp() {
    TrpXMLItem* current = Current();
    // The outline element is the top; going up from it does nothing.
    if (current != Root() && current->Parent) current_ = current->Parent;
}

void TrpOutline::ItemInfo(Integer Index, String& Text, Integer& Page, Integer& Top) {
    TrpXMLItem* current = Current();
    // Cleared first, so an index out of range yields empty text and zeros.
    Text.clear();
    Page = 0;
    Top = 0;
    if (Index < 0 || Index >= current->Count()) return;
    const TrpXMLItem* item = current->Items(Index);
    Text = ReportBytesToString(item->Attribute("text"));
    Page = IntegerAttribute(item, "page");
    Top = IntegerAttribute(item, "top");
}

TrpXMLItem* TrpOutline::LastItem() {
    TrpXMLItem* current = Current();
    // An empty level returns its own element, so the result can be the outline root rather than an
    // entry.
    return current->Count() > 0 ? current->Items(current->Count() - 1) : current;
}

void TrpOutline::ShiftAfterKeep(TrpXMLItem* Item, Integer NewTop) {
    // Entries are only ever appended along the last path of the tree, so those
    // made since Item was the last one follow all of its subtree in document order.
    TrpXMLItem* root = Root();
    if (!Item) return;
    bool inside = Item == root;
    // Follows the parents to make sure Item belongs to this outline; an element from elsewhere
    // changes nothing.
    for (const TrpXMLItem* p = Item; p && !inside; p = p->Parent) inside = p == root;
    if (!inside) return;
    TrpXMLItem* next = NextInOrder(LastDescendant(Item), root);
    if (!next) return;
    // The first later entry lands on NewTop and the rest keep their distance from it. With tops
    // 900 and 950 and NewTop 40, delta is -860 and they become 40 and 90.
    const Integer delta = NewTop - IntegerAttribute(next, "top");
    for (TrpXMLItem* item = next; item; item = NextInOrder(item, root)) {
        SetIntegerAttribute(item, "page", IntegerAttribute(item, "page") + 1);
        SetIntegerAttribute(item, "top", IntegerAttribute(item, "top") + delta);
    }
}
