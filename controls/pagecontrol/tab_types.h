// The page control's shared types: style ids, options, tab positions, the
// navigator's buttons, the kinds of tab change, the tab-position frame a painter
// answers in, and the error texts every class of the area raises with.
//
// Tabs are counted two ways: by index in the tab collection (what the page
// control and TabIndex use) and by visible index, the position among the visible
// tabs (what layout, painting, hit-testing and the painter interface use).
// Geometry is computed as if the strip lay along the top; the painter's rotation
// services turn it to the real side.
#pragma once

#include "framework/rtl/resource_strings.h"
#include "framework/rtl/sets.h"
#include "framework/vcl/geometry.h"
#include "framework/vcl/page_control.h"

// A tab style: 0 follows the look-and-feel, -1 none, else a registered style.
using TqxPCStyleID = Integer;
constexpr TqxPCStyleID qxPCDefaultStyle = 0;
constexpr TqxPCStyleID qxPCNoStyle = -1;

// The side of the tab strip, and the basic look a standard style builds on: the
// class library's own values.
using TqxTabPosition = TTabPosition;
using TqxPCStandardStyle = TTabStyle;

QV_ENUM(TqxPCOption, pcoCloseButton, pcoGoDialog, pcoGradient, pcoGradientClientArea, pcoNoArrows, pcoSort,
        pcoTopToBottomText)
QV_SET(TqxPCOptions, TqxPCOption)

QV_ENUM(TqxPCNavigatorPosition, npLeftTop, npLeftBottom, npRightTop, npRightBottom)
QV_ENUM(TqxPCNavigatorButton, nbTopLeft, nbBottomRight, nbGoDialog, nbClose)
QV_SET(TqxPCNavigatorButtons, TqxPCNavigatorButton)

enum TqxPCNavigatorButtonState : Integer { nbsNormal = 0, nbsPressed = 1, nbsHot = 2, nbsDisabled = 3 };

// What changed about a tab, as the control and the painter's RepaintTab hear it.
enum TqxPCTabPropertyChanged : Integer {
    tpcNotSpecified,
    tpcEnabled,
    tpcFocused,
    tpcHighlighted,
    tpcHotTrack,
    tpcIsMainTab,
    tpcLayout,  // anything that changes sizes
    tpcPressed,
    tpcSelected,
    tpcFocusedTab
};

QV_ENUM(TqxTabSlantKind, skCutCorner, skSlant)
QV_ENUM(TqxTabSlantPosition, spLeft, spRight)
QV_SET(TqxTabSlantPositions, TqxTabSlantPosition)

// Deltas added edge by edge to a tab's normal rectangle to give its full one.
struct TqxPCTabCorrection {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    friend bool operator==(const TqxPCTabCorrection&, const TqxPCTabCorrection&) = default;
};

// Where a painter lets the rows of tabs lie (control coordinates).
struct TqxPCTabsPosition {
    // The band the rows may lie in, already shortened by the navigator.
    TRect TabsRect;
    // Added to the page-side edge of the top-or-left and bottom-or-right areas.
    Integer TopLeftOffset = 0;
    Integer BottomRightOffset = 0;
    // Kept between the two tab areas when rows lie on both sides of the page.
    Integer RowInterval = 0;
    // Room along the strip; below 1 there is none.
    Integer Extent = 0;
    // Along the strip: where the first tab starts; across: where the first row on each side starts.
    TRect NormalTabsRect;
};

// Texts of the errors the area raises: class name + "." + method + ": " + text.
QV_RESOURCE_STRING(sqxPCTabIndexError, L"Tab's index (%d) out of bounds");
QV_RESOURCE_STRING(sqxPCVisibleTabIndexError, L"TabVisibleIndex (%d) must be between 0 and %d");
QV_RESOURCE_STRING(sqxPCNoVisibleTabs, L"There are no visible tabs");
QV_RESOURCE_STRING(sqxPCNoStylesRegistered, L"There are no styles registered");
QV_RESOURCE_STRING(sqxPCPainterClassNil, L"PCPainterClass is nil");
QV_RESOURCE_STRING(sqxPCBaseImagesNotAssigned, L"BaseImages is not assigned");
QV_RESOURCE_STRING(sqxPCImageIndexError, L"Index (%d) must be between 0 and %d");
QV_RESOURCE_STRING(sqxPCNoTabs, L"Tabs.Count = 0");

// Raises Exception "<AClassName>.<AMethodName>: <AText>".
[[noreturn]] void PCError(const wchar_t* AClassName, const wchar_t* AMethodName, const String& AText);
