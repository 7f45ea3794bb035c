// Times reading a form file of 200 components: text -> stream -> live components
// (classes by name, properties through setters, references and events fixed up,
// Loaded), and the stream read alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchmarks/timing.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/form_text.h"

QV_ENUM(TBenchAlign, baNone, baTop, baClient)

class TBenchFont : public TPersistent {
    QV_CLASS(TBenchFont, TPersistent)
public:
    TBenchFont() = default;
    const String& Name() const { return name_; }
    void SetName(const String& v) { name_ = v; }
    Integer Size() const { return size_; }
    void SetSize(Integer v) { size_ = v; }

private:
    String name_ = L"Tahoma";
    // The same 8 is given as the property's Default in the class definition below; change both
    // together.
    Integer size_ = 8;
};

class TBenchControl : public TComponent {
    QV_CLASS(TBenchControl, TComponent)
public:
    explicit TBenchControl(TComponent* AOwner) : TComponent(AOwner) {}
    Integer Left = 0, Top = 0, Width = 75, Height = 25;
    String Caption;
    bool Enabled = true;
    TBenchAlign Align = baNone;
    TBenchFont Font;
    // Points to another control of the form and is not owned.
    TBenchControl* FocusControl = nullptr;
    TNotifyEvent OnClick;
    // Hands out the address of the Font member, so the reader sets Font.Name and Font.Size on the
    // control's own font. The pointer lives as long as the control.
    TBenchFont* GetFont() { return &Font; }
};

class TBenchForm : public TComponent {
    QV_CLASS(TBenchForm, TComponent)
public:
    explicit TBenchForm(TComponent* AOwner) : TComponent(AOwner) {}
    // Does nothing: it is there so that the text's OnClick has a method to be bound to.
    void ControlClick(TObject*) {}
    // Passes on every component the form owns, in index order, without looking at the second
    // argument.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};

QV_DEFINE_CLASS(TBenchFont) {
    c.Property(L"Name", &TBenchFont::Name, &TBenchFont::SetName);
    c.Property(L"Size", &TBenchFont::Size, &TBenchFont::SetSize).Default(8);
}
QV_DEFINE_CLASS(TBenchControl) {
    // The control's plain fields are registered by member pointer for both reading and writing,
    // while the font's properties above go through getter and setter functions.
    c.Property(L"Left", &TBenchControl::Left, &TBenchControl::Left);
    c.Property(L"Top", &TBenchControl::Top, &TBenchControl::Top);
    c.Property(L"Width", &TBenchControl::Width, &TBenchControl::Width);
    c.Property(L"Height", &TBenchControl::Height, &TBenchControl::Height);
    c.Property(L"Caption", &TBenchControl::Caption, &TBenchControl::Caption);
    c.Property(L"Enabled", &TBenchControl::Enabled, &TBenchControl::Enabled).Default(true);
    c.Property(L"Align", &TBenchControl::Align, &TBenchControl::Align).Default(baNone);
    // Registered with a getter alone: the font object is never replaced, only its properties are
    // set.
    c.Property(L"Font", &TBenchControl::GetFont);
    c.Property(L"FocusControl", &TBenchControl::FocusControl, &TBenchControl::FocusControl);
    c.Property(L"OnClick", &TBenchControl::OnClick, &TBenchControl::OnClick);
}
// The name must match the one FormText writes after OnClick, since the event is found by it.
QV_DEFINE_CLASS(TBenchForm) { c.Method(L"ControlClick", &TBenchForm::ControlClick); }

namespace {

// Every value written for Width, Height, Enabled, Align and the font differs from the one a new
// control starts with, so reading has to change it.
String FormText(int count) {
    String text = L"object BenchForm: TBenchForm\n";
    for (int i = 0; i < count; ++i) {
        const String n = std::to_wstring(i);
        text += L"  object Control" + n + L": TBenchControl\n";
        // Lays the controls out ten to a row; % and * bind equally, from left to right. Control 23
        // gets Left = 8 + 3 * 80 = 248 and Top = 8 + 2 * 30 = 68.
        text += L"    Left = " + std::to_wstring(8 + i % 10 * 80) + L"\n";
        text += L"    Top = " + std::to_wstring(8 + i / 10 * 30) + L"\n";
        text += L"    Width = 72\n    Height = 24\n";
        text += L"    Caption = 'Control " + n + L"'\n";
        text += L"    Enabled = False\n    Align = baTop\n";
        text += L"    Font.Name = 'Arial'\n    Font.Size = 9\n";
        // The references form a ring: Control0 names Control1, which has not been read yet, and
        // Control199 names Control0. All but the last point forward, so they can be settled only
        // once the named control exists.
        text += L"    FocusControl = Control" + std::to_wstring((i + 1) % count) + L"\n";
        text += L"    OnClick = ControlClick\n";
        text += L"  end\n";
    }
    return text + L"end\n";
}

}  // namespace

int main() {
    const String text = FormText(200);
    const std::string utf8 = ToUtf8(text);
    constexpr int kRuns = 50;
    using Clock = std::chrono::steady_clock;

    std::vector<double> fromText, fromStream;
    // Filled once, before the loop, so converting the text is no part of the stream figure.
    TMemoryStream binary;
    {
        TStringStream input(utf8);
        ObjectTextToBinary(&input, &binary);
    }
    for (int run = 0; run < kRuns; ++run) {
        // Both clocks stop before the forms are destroyed at the end of the pass, so tearing them
        // down is not counted in either figure.
        auto start = Clock::now();
        std::unique_ptr<TComponent> form(ReadComponentText(text, nullptr));
        fromText.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A form with missing components ends the program with 1 rather than giving a time for
        // less work.
        if (form->ComponentCount() != 200) return 1;

        // Each read leaves the position behind the data, as writing the stream did, so it is
        // rewound before every read, outside the timing.
        binary.SetPosition(0);
        start = Clock::now();
        TReader reader(&binary);
        std::unique_ptr<TComponent> again(reader.ReadRootComponent(nullptr));
        fromStream.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // The 11 is the number of property lines FormText writes for each control, with Font.Name and
    // Font.Size counted apart; keep the two in step.
    std::printf("form of 200 components, %d properties each, %zu bytes of text\n", 11, utf8.size());
    std::printf("read from form text:  median %.3f ms, best %.3f ms\n", bench::Median(fromText),
                *std::min_element(fromText.begin(), fromText.end()));
    std::printf("read from stream:     median %.3f ms, best %.3f ms\n", bench::Median(fromStream),
                *std::min_element(fromStream.begin(), fromStream.end()));
    return 0;
}
