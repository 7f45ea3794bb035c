/*
 * Paints an analogue face from one stored time of day. The setters store a value and invalidate
 * the control when it differs; Paint then turns the time into angles, and FaceGeometry maps these
 * to points on an ellipse. Since y grows downwards, angles run clockwise from three o'clock, so
 * each hand's formula takes off a quarter turn. The hour marks are drawn first and cut out of the
 * clip region while the background is filled; the hands come last.
 */
#include "controls/editors/calendarcalc/clock.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "controls/editcore/edit_paint_utils.h"
#include "framework/rtl/class_builder.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct FaceGeometry {
    TPoint centre;
    double radiusX;
    double radiusY;

    // The point at angle A (0 at three o'clock, clockwise) and fraction F of the radii.
    TPoint At(double A, double F) const {
        return TPoint(centre.X + static_cast<Integer>(std::lround(F * radiusX * std::cos(A))),
                      centre.Y + static_cast<Integer>(std::lround(F * radiusY * std::sin(A))));
    }
    // The point at distance D (pixels, in both axes) at angle A.
    TPoint Beside(double A, double D) const {
        return TPoint(centre.X + static_cast<Integer>(std::lround(D * std::cos(A))),
                      centre.Y + static_cast<Integer>(std::lround(D * std::sin(A))));
    }
};

// The hand is a closed diamond: tip, one side, tail, other side, tip. Length and tail are
// fractions of the radii and follow the control's size, while the width is in pixels: 9 puts each
// side point 4.5 pixels from the centre before rounding.
void DrawHand(TqxCanvas* ACanvas, const FaceGeometry& AFace, double AAngle, Integer AWidth, double ATip, double ATail) {
    const TPoint tip = AFace.At(AAngle, ATip);
    ACanvas->SetPixel(tip.X, tip.Y, clTeal);
    const TPoint points[] = {tip, AFace.Beside(AAngle + kPi / 2, AWidth / 2.0), AFace.At(AAngle + kPi, ATail),
                             AFace.Beside(AAngle + 3 * kPi / 2, AWidth / 2.0), tip};
    ACanvas->GetPen()->SetColor(clTeal);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->GetBrush()->SetColor(clTeal);
    ACanvas->BeginPath();
    ACanvas->Polyline(points);
    ACanvas->EndPath();
    ::StrokeAndFillPath(ACanvas->GetHandle());
}

}  // namespace

TqxClock::TqxClock(TComponent* AOwner) : TqxControl(AOwner) { minuteDotColor_ = clWindow; }

void TqxClock::SetTime(TDateTime Value) {
    // The absolute value makes a date before day zero work too: -1.25 gives 0.25, six in the
    // morning.
    const TDateTime timeOfDay = std::fabs(Value - std::trunc(Value));
    // A date added to a time leaves rounding noise in the fraction: a change
    // shorter than half a millisecond is none.
    if (std::fabs(timeOfDay - time_) < 0.5 / (24.0 * 60 * 60 * 1000)) return;
    time_ = timeOfDay;
    Invalidate();
}

void TqxClock::SetMinuteDotColor(TColor Value) {
    if (minuteDotColor_ == Value) return;
    minuteDotColor_ = Value;
    Invalidate();
}

void TqxClock::Paint() {
    TqxCanvas* canvas = QxCanvas();
    const Integer w = Width(), h = Height();
    // Two pixels less than half the size leave room for the marks, which reach one pixel beyond
    // their point: at width 100 the rightmost covers columns 97 to 99.
    const FaceGeometry face{TPoint(w / 2, h / 2), w / 2.0 - 2, h / 2.0 - 2};
    std::unique_ptr<TqxRegion> clip(canvas->GetClipRegion());
    for (Integer i = 0; i < 60; i += 5) {
        const TPoint p = face.At(i * 2 * kPi / 60, 1);
        canvas->SetPixel(p.X, p.Y, clTeal);
        const TPoint light[] = {{p.X - 1, p.Y + 1}, {p.X - 1, p.Y - 1}, {p.X, p.Y - 1}};
        DrawPolylineInclusive(canvas, light, 2, RGB(0, 255, 255));
        const TPoint dark[] = {{p.X, p.Y + 1}, {p.X + 1, p.Y + 1}, {p.X + 1, p.Y - 1}};
        DrawPolylineInclusive(canvas, dark, 2, clBtnText);
        // Right and bottom are exclusive, so this protects the 3 by 3 pixels of the mark from the
        // fill below.
        canvas->ExcludeClipRect(TRect(p.X - 1, p.Y - 1, p.X + 2, p.Y + 2));
    }
    canvas->SetBrushColor(Color());
    canvas->FillRect(ClientRect());
    canvas->SetClipRegion(clip.release(), rcmSet);

    Word hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(time_, hour, minute, second, millisecond);
    // 10800 seconds are the three hours between twelve and three o'clock. At 9:00 this is 32400 -
    // 10800 = 21600 of 43200 seconds, half a turn, and the hand points left.
    const double hourAngle = ((hour % 12) * 3600.0 + minute * 60.0 + second - 10800) * 2 * kPi / 12 / 60 / 60;
    DrawHand(canvas, face, hourAngle, 9, 0.75, 0.15);
    const double minuteAngle = (minute * 60.0 + second - 900) * 2 * kPi / 60 / 60;
    DrawHand(canvas, face, minuteAngle, 7, 0.85, 0.2);
    canvas->GetPen()->SetColor(clRed);
    canvas->MoveTo(face.centre.X, face.centre.Y);
    const TPoint secondTip = face.At((second - 15.0) * 2 * kPi / 60, 0.9);
    canvas->LineTo(secondTip.X, secondTip.Y);
}

QV_DEFINE_CLASS(TqxClock) {
    using E = TqxClock;
    c.Constructor<TComponent*>();
    c.Property(L"Time", &E::Time, &E::SetTime).Default(0.0);
    c.Property(L"MinuteDotColor", &E::MinuteDotColor, &E::SetMinuteDotColor).Default(clWindow);
    c.Publish(L"Color");
}
