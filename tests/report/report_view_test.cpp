// Views on pixels: frames by side and style (double lines joining at their
// corners), drop shadows, hatched fills, shapes at scale 1 and 2; bracketed tag
// texts during output, difference texts and named styles.
#include <gtest/gtest.h>

#include "report/model/report_view.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Rgb;

namespace {

// A view 40 x 30 at (10, 10) in the fixture's band, drawn on white.
struct ViewDrawing : ::testing::Test, qvtest::BitmapFixture {
    ViewDrawing() : BitmapFixture(120, 100, clWhite) {
        view = new TrpShapeView(t.Band);
        view->SetBounds(10, 10, 40, 30);
    }
    void Draw(TrpView* View, Extended Scale = 1) {
        Reset(120, 100, clWhite);
        View->TrpView::Paint(bitmap.Canvas(), Scale, Scale, 0, 0);
    }
    void DrawShape(Extended Scale = 1) {
        Reset(120, 100, clWhite);
        view->Paint(bitmap.Canvas(), Scale, Scale, 0, 0);
    }
    bool Black(int x, int y) { return At(x, y) == Rgb(clBlack); }

    TTestReport t;
    TrpShapeView* view;
};

const TrpFrameTypes kAllSides{ftLeft, ftRight, ftTop, ftBottom};

}  // namespace

TEST_F(ViewDrawing, SolidFramesOfOnePixelDrawTheirSidesAndCloseAtTheBottomRight) {
    view->Frame()->Typ = {ftLeft, ftTop};
    Draw(view);
    EXPECT_TRUE(Black(10, 10));
    EXPECT_EQ(Count(clBlack), 30 + 40 - 1);
    EXPECT_EQ(BoundsOf(clBlack), TRect(10, 10, 50, 40));

    view->Frame()->Typ = kAllSides;
    Draw(view);
    EXPECT_EQ(BoundsOf(clBlack), TRect(10, 10, 51, 41));
    EXPECT_TRUE(Black(50, 40));                       // the bottom reaches the right side's column
    EXPECT_EQ(Count(clBlack), 2 * 30 + 40 + 41 - 1);  // left and top share (10, 10)
    EXPECT_EQ(Count(clWhite, TRect(11, 11, 50, 40)), 39 * 29);
}

TEST_F(ViewDrawing, WidthZeroDrawsNoFrameButTheShadowFillsFourPixelsRightAndBelow) {
    view->Frame()->Typ = kAllSides;
    view->Frame()->Width = 0;
    view->Frame()->DropShadow = true;
    view->Frame()->ShadowColor = clGray;
    Draw(view);
    EXPECT_EQ(view->X1, 46);
    EXPECT_EQ(view->Y1, 36);
    EXPECT_EQ(Count(clBlack), 0);
    EXPECT_EQ(BoundsOf(clGray), TRect(14, 14, 50, 40));
    EXPECT_EQ(Count(clGray), 4 * 22 + 4 * 36);
}

TEST_F(ViewDrawing, DoubleFramesJoinTheirOuterLinesAtCornersAtScaleTwo) {
    view->Frame()->Typ = kAllSides;
    view->Frame()->Style = fsDouble;
    Draw(view, 2);  // a view from (20, 20) to (100, 80), lines 2 pixels wide
    ASSERT_EQ(view->FrameWidth, 2);
    // Outer lines 2 pixels outside the edge, inner ones 2 inside, the edge clear.
    for (int y : {30, 50, 70}) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(Black(17, y));
        EXPECT_FALSE(Black(20, y));
        EXPECT_TRUE(Black(22, y));
        EXPECT_TRUE(Black(102, y));
        EXPECT_FALSE(Black(100, y));
        EXPECT_TRUE(Black(98, y));
    }
    // The outer frame is closed at each corner; the inner lines stop at each other.
    for (TPoint p : {TPoint{17, 17}, TPoint{102, 17}, TPoint{17, 82}, TPoint{102, 82}}) {
        SCOPED_TRACE(p.X * 1000 + p.Y);
        EXPECT_TRUE(Black(p.X, p.Y));
    }
    EXPECT_FALSE(Black(20, 23));  // the inner top line does not cross the left gap
    EXPECT_FALSE(Black(23, 20));  // nor the inner left line the top gap
    EXPECT_TRUE(Black(22, 22));
    // With a fill the edge itself is drawn in the view's colour.
    view->SetColor(clYellow);
    Draw(view, 2);
    EXPECT_EQ(At(20, 50), Rgb(clYellow));
    EXPECT_TRUE(Black(17, 50));
}

TEST_F(ViewDrawing, HatchedFillsUseTheFrameColourOverTheBackground) {
    view->SetColor(clYellow);
    view->SetBrushStyle(bsHorizontal);
    view->Frame()->Color = clBlue;
    Draw(view);
    // Every row inside is yellow or blue whole; some are blue.
    int blueRows = 0;
    for (int y = 11; y < 40; ++y) {
        const int blue = Count(clBlue, TRect(11, y, 50, y + 1));
        EXPECT_TRUE(blue == 0 || blue == 39) << y;
        EXPECT_EQ(Count(clYellow, TRect(11, y, 50, y + 1)), 39 - blue) << y;
        blueRows += blue ? 1 : 0;
    }
    EXPECT_GE(blueRows, 3);
    EXPECT_LE(blueRows, 4);
}

TEST_F(ViewDrawing, ShapesFillTheirAreaAtScaleOneAndTwo) {
    struct Case {
        TrpShapeKind shape;
        TPoint inside;   // filled (at scale 1)
        TPoint outside;  // in the bounds but not the shape
    } cases[] = {
        {skRectangle, {11, 11}, {0, 0}},
        {skEllipse, {30, 25}, {11, 11}},
        {skTriangle, {30, 35}, {12, 12}},
        {skDiamond, {30, 25}, {12, 12}},
    };
    view->SetColor(clYellow);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        view->SetShape(c.shape);
        for (int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            DrawShape(scale);
            EXPECT_EQ(At(c.inside.X * scale, c.inside.Y * scale), Rgb(clYellow));
            EXPECT_EQ(At(c.outside.X * scale, c.outside.Y * scale), Rgb(clWhite));
            const TRect ink = qvtest::InkBounds(bitmap, Rgb(clWhite));
            // A pen of two pixels at scale 2 reaches one pixel out.
            EXPECT_NEAR(ink.Left, 10 * scale, scale - 1);
            EXPECT_NEAR(ink.Top, 10 * scale, scale - 1);
            EXPECT_NEAR(ink.Right, 50 * scale + 1, scale);
            EXPECT_NEAR(ink.Bottom, 40 * scale + 1, scale);
        }
    }
    // Diagonals: lines side by side from corner to corner, each drawn with the
    // frame-wide pen; nothing filled.
    view->Frame()->Width = 3;
    for (TrpShapeKind shape : {skDiagonal1, skDiagonal2}) {
        SCOPED_TRACE(static_cast<int>(shape));
        view->SetShape(shape);
        DrawShape(1);
        EXPECT_EQ(Count(clYellow), 0);
        EXPECT_TRUE(Black(30, 25));  // the middle
        const int column = Count(clBlack, TRect(30, 0, 31, 100));
        EXPECT_GE(column, 3);
        EXPECT_LE(column, 6);
        EXPECT_TRUE(shape == skDiagonal2 ? Black(11, 11) && !Black(11, 38) : Black(11, 38) && !Black(11, 11));
    }
}

TEST_F(ViewDrawing, RoundedRectanglesWithoutCurveHaveCornersOfAQuarterOfTheShorterSide) {
    view->SetBounds(10, 10, 100, 40);
    view->SetShape(skRoundRectangle);
    view->SetColor(clYellow);
    DrawShape();
    EXPECT_EQ(At(11, 11), Rgb(clWhite));   // outside a corner of 10
    EXPECT_EQ(At(13, 13), Rgb(clYellow));  // inside it (a corner of 20 would not reach)
    EXPECT_EQ(At(60, 11), Rgb(clYellow));
    // Curve counts tenths: 3 gives corners of 30.
    view->SetCurve(3);
    DrawShape();
    EXPECT_EQ(At(13, 13), Rgb(clWhite));
    EXPECT_EQ(At(60, 11), Rgb(clYellow));
}

TEST_F(ViewDrawing, HatchedShapesDrawTheFillThenTheHatchInTheFrameColour) {
    view->SetColor(clYellow);
    view->SetBrushStyle(bsVertical);
    DrawShape();
    EXPECT_GT(Count(clYellow, TRect(11, 11, 50, 40)), 0);
    EXPECT_GT(Count(clBlack, TRect(11, 11, 50, 40)), 29 * 3);
    EXPECT_EQ(Count(clWhite, TRect(11, 11, 50, 40)), 0);
}

TEST(ReportView, BracketedTagTextsAreFilledInDuringOutputOnly) {
    TTestReport t;
    auto* view = new TrpShapeView(t.Band);
    view->SetTagStr(L"id=[1+2]");
    view->SetURL(L"['a]']-[2*3]-");
    view->BeginOutput();
    view->FetchData();
    EXPECT_EQ(view->TagStr(), L"id=3");
    EXPECT_EQ(view->URL(), L"a]-6-");
    view->EndOutput();
    EXPECT_EQ(view->TagStr(), L"id=[1+2]");
    EXPECT_EQ(view->URL(), L"['a]']-[2*3]-");
}

TEST(ReportView, DifferenceTextsNameTheViewItemsThatDiffer) {
    TTestReport t;
    auto* view = new TrpShapeView(t.Band);
    auto* copy = new TrpShapeView(t.Band);
    view->SetBounds(1, 2, 3, 4);
    view->SetTagStr(L"a<b");
    view->Frame()->Typ = {ftLeft, ftBottom};
    view->Frame()->ShadowWidth = 2.5;
    copy->Assign(view);
    EXPECT_EQ(view->DiffText(copy), "");
    copy->Frame()->Typ = {};
    copy->SetColor(clRed);
    copy->SetShape(skEllipse);
    copy->SetPrintable(false);
    EXPECT_EQ(view->DiffText(copy), " Color=\"536870911\" Frame.Typ=\"9\" Printable=\"1\" Shape=\"0\"");
    copy->Assign(view);
    copy->SetTagStr(L"");
    EXPECT_EQ(view->DiffText(copy), " TagStr=\"a&#60;b\"");
}

TEST(ReportView, StylesAreFoundByNameAndRefuseADuplicateName) {
    TrpStyles styles;
    TrpStyleItem* a = styles.Add();
    a->SetName(L"Title");
    TrpStyleItem* b = styles.Add();
    b->SetName(L"Body");
    EXPECT_EQ(styles.FindStyle(L"TITLE"), a);
    EXPECT_EQ(styles.FindStyle(L"none"), nullptr);
    try {
        b->SetName(L"title");
        FAIL() << "renamed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"Duplicate name");
    }
    EXPECT_EQ(b->Name(), L"Body");
    a->SetName(L"Title");  // its own name again
    b->Frame()->Width = 2;
    a->Assign(b);
    EXPECT_EQ(a->Frame()->Width, 2);
    EXPECT_EQ(a->Font()->Name(), L"Arial");
}

TEST(ReportView, ShapesAndFramesGoThroughTemplates) {
    TTestReport t;
    auto* view = new TrpShapeView(t.Band);
    view->SetName(L"Shape1");
    view->SetShape(skDiamond);
    view->Frame()->Typ = {ftTop};
    view->Frame()->Style = fsDouble;
    view->Frame()->Width = 2.5;
    view->SetTagStr(L"x");
    const std::string text = SaveText(t.Report);
    TTestReport u;
    LoadText(u.Report, text);
    auto* loaded = dynamic_cast<TrpShapeView*>(u.Report->FindObject(L"Shape1"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Shape(), skDiamond);
    EXPECT_EQ(loaded->Frame()->Typ, TrpFrameTypes{ftTop});
    EXPECT_EQ(loaded->Frame()->Style, fsDouble);
    EXPECT_EQ(loaded->Frame()->Width, 2.5);
    EXPECT_EQ(loaded->TagStr(), L"x");
    EXPECT_EQ(loaded->DiffText(view), "");
}
