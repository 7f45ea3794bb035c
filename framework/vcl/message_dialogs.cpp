// Message boxes and the one-line input box.
#include "framework/vcl/dialogs.h"

#include <vector>

#include "framework/vcl/application.h"

namespace {

// With no Application object, the calling thread's active window owns the box; when that is null
// too, the box simply has no owner.
HWND ActiveOwner() { return Application ? Application->DialogOwner() : GetActiveWindow(); }

// Without a title set, this takes the program's file name and strips folder and extension:
// "C:\Apps\Demo.exe" gives "Demo". A path without a separator also works, because npos + 1 wraps
// to 0 and the whole string is kept.
String ApplicationTitle() {
    if (Application && !Application->Title().empty()) return Application->Title();
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    String name = path;
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.rfind(L'.'));
}

// Pairs the buttons a system box shows with the MB_ style that asks for them.
struct TButtonSet {
    TMsgDlgButtons buttons;
    UINT style;
};

}  // namespace

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
    // The sets the system's box shows, smallest first.
    static const TButtonSet kSets[] = {
        {TMsgDlgButtons{mbOK}, MB_OK},
        {TMsgDlgButtons{mbOK, mbCancel}, MB_OKCANCEL},
        {TMsgDlgButtons{mbYes, mbNo}, MB_YESNO},
        {TMsgDlgButtons{mbRetry, mbCancel}, MB_RETRYCANCEL},
        {TMsgDlgButtons{mbYes, mbNo, mbCancel}, MB_YESNOCANCEL},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, MB_ABORTRETRYIGNORE},
    };
    // Help is taken out before the match because MB_HELP is a flag that combines with any of the
    // sets; it is added back once a style is found.
    const bool help = Buttons.Contains(mbHelp);
    Buttons -= mbHelp;
    // An empty request, or one for Help alone, becomes a plain OK box.
    if (Buttons.Bits() == 0) Buttons = TMsgDlgButtons{mbOK};
    UINT style = 0;
    bool found = false;
    // The first set that contains every requested button wins, so the order of kSets matters and
    // the box may show more than was asked. For example, mbYes alone gives Yes/No and mbCancel
    // alone gives OK/Cancel, while mbOK with mbYes fits no set and raises.
    for (const TButtonSet& set : kSets)
        if ((Buttons.Bits() & ~set.buttons.Bits()) == 0) {
            style = set.style;
            found = true;
            break;
        }
    if (!found) throw EInvalidOperation(L"A message box cannot show these buttons together");
    if (help) style |= MB_HELP;
    String caption;
    switch (DlgType) {
    case mtWarning:
        style |= MB_ICONWARNING;
        caption = L"Warning";
        break;
    case mtError:
        style |= MB_ICONERROR;
        caption = L"Error";
        break;
    case mtInformation:
        style |= MB_ICONINFORMATION;
        caption = L"Information";
        break;
    case mtConfirmation:
        style |= MB_ICONQUESTION;
        caption = L"Confirmation";
        break;
    // A custom box gets no icon, and the program's title stands in for a kind name.
    case mtCustom: caption = ApplicationTitle(); break;
    }
    (void)HelpCtx;
    // The result is the system's own button number, such as IDOK or IDYES.
    return MessageBoxW(ActiveOwner(), Msg.c_str(), caption.c_str(), style | MB_APPLMODAL);
}

void ShowMessage(const String& Msg) {
    MessageBoxW(ActiveOwner(), Msg.c_str(), ApplicationTitle().c_str(), MB_OK | MB_APPLMODAL);
}

// --- Input box ---------------------------------------------------------------

namespace {

// The control numbers must stay distinct from IDOK and IDCANCEL, which the two buttons use.
constexpr WORD kPromptId = 100;
constexpr WORD kEditId = 101;

// A dialog template in memory: the caption, a prompt, an edit and two buttons.
class TTemplate {
public:
    // Each item record must start on a 4-byte boundary, so 30 bytes grow to 32 here.
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    void Word16(WORD v) {
        bytes_.push_back(static_cast<BYTE>(v & 0xFF));
        bytes_.push_back(static_cast<BYTE>(v >> 8));
    }
    void Dword(DWORD v) {
        Word16(LOWORD(v));
        Word16(HIWORD(v));
    }
    // Writes the UTF-16 units and a terminating zero; an empty string is just that zero.
    void Text(const String& s) {
        for (wchar_t ch : s) Word16(static_cast<WORD>(ch));
        Word16(0);
    }
    // The fields must follow the order of DLGITEMTEMPLATE. The word 0xFFFF says that a class atom
    // follows instead of a class name, and the last zero means no creation data.
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const String& text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (short v : {x, y, cx, cy}) Word16(static_cast<WORD>(v));
        Word16(id);
        Word16(0xFFFF);
        Word16(classAtom);
        Text(text);
        Word16(0);
    }
    // The pointer is valid only until more bytes are appended, so take it when the template is
    // complete.
    const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }
    std::vector<BYTE>& Bytes() { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

// Handed to InputProc through lParam. The string behind value belongs to the caller and must
// outlive the dialog.
struct TInputState {
    String caption;
    String prompt;
    String* value;
};

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* state = reinterpret_cast<TInputState*>(lParam);
        // lParam carries the state only in this message, so it is kept in the dialog for the OK
        // branch.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetDlgItemTextW(dialog, kEditId, state->value->c_str());
        // Selects the whole text, so that typing replaces the default.
        SendDlgItemMessageW(dialog, kEditId, EM_SETSEL, 0, -1);
        return TRUE;  // the focus goes to the edit, the first control that takes it
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* state = reinterpret_cast<TInputState*>(GetWindowLongPtrW(dialog, DWLP_USER));
            HWND edit = GetDlgItem(dialog, kEditId);
            // The extra character makes room for the terminator GetWindowTextW writes; the resize
            // drops it again. For "abc" the buffer holds 4, the call returns 3 and 3 remain.
            String text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
            *state->value = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Escape and the close box arrive here as IDCANCEL too; the value is left alone.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

// Builds the dialog template in memory and runs it modally on a copy of the text, so Value changes
// only after OK.
bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
    TTemplate t;
    // Dialog units: 180 x 63, the font of dialogs.
    t.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    // The number of items; it must match the Item calls below.
    t.Word16(4);
    for (short v : {0, 0, 180, 63}) t.Word16(static_cast<WORD>(v));
    // The two zero words mean no menu and the standard dialog class.
    t.Word16(0);
    t.Word16(0);
    t.Text(ACaption);
    // Point size and font name are expected here only because DS_SETFONT is in the style.
    t.Word16(8);
    t.Text(L"MS Shell Dlg");
    t.Item(SS_LEFT | SS_NOPREFIX, 7, 7, 166, 10, kPromptId, 0x0082, APrompt);
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 20, 166, 12, kEditId, 0x0081, L"");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 69, 40, 50, 14, IDOK, 0x0080, L"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 123, 40, 50, 14, IDCANCEL, 0x0080, L"Cancel");
    String value = Value;
    TInputState state{ACaption, APrompt, &value};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Data(), ActiveOwner(), &InputProc,
                                                   reinterpret_cast<LPARAM>(&state));
    if (result == -1) throw EOSError(L"The input box cannot be shown");
    if (result != IDOK) return false;
    Value = value;
    return true;
}

// Cancelling returns ADefault, so the caller cannot tell it from accepting the default; InputQuery
// can.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
    String value = ADefault;
    return InputQuery(ACaption, APrompt, value) ? value : ADefault;
}
