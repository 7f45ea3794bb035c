// TrpResources: the one key=value text table every caption, hint and message of
// the report engine comes from, filled at start-up from the built-in Chinese
// texts; further key=value text replaces values by key. It also knows the help
// file and opens it on a form's topic.
#pragma once

#include <map>
#include <vector>

#include "framework/rtl/object.h"

class TBitmap;
class TComponent;
class TImageList;
class TStringList;

class TrpResources : public TObject {
    QV_CLASS(TrpResources, TObject)
public:
    TrpResources();
    ~TrpResources() override;

    // The value of Key (case ignored); the key itself when there is none.
    String Get(const String& Key) const;
    String GetByNumber(Integer N) const;
    // Replaces the value of an existing key in place, else adds the key.
    void Add(const String& Key, const String& Value);
    // Each "key=value" line with both parts non-empty is added; other lines are
    // skipped. Text beyond kMaxTextLength characters or kMaxLines lines is
    // refused whole (EConvertError), changing nothing.
    void AddStrings(const String& Text);
    static constexpr size_t kMaxTextLength = 1 << 20;
    static constexpr size_t kMaxLines = 10000;
    Integer Count() const { return static_cast<Integer>(values_.size()); }

    // Copies the values of the script interpreter's message keys into its messages.
    void UpdateScriptMessages() const;

    // The preview's tool button images (16 x 16), cut from the program's bitmap
    // resource "PREVIEWBUTTONS" when the list is still empty.
    TImageList* PreviewButtonImages();
    // Cuts Bitmap into the preview's button images, after emptying the list when ClearFirst.
    void SetPreviewButtonImages(TBitmap* Bitmap, bool ClearFirst);

    // Names of the "*.rtx" files beside the program ("English" for ENGLISH.RTX), sorted.
    TStringList* Languages() const { return languages_; }
    const String& HelpFile() const { return helpFile_; }
    // The help topic of a form's class ("::/Designer/Designer.htm"), empty when none.
    static String HelpTopic(const String& FormClassName);
    // Opens the help file on the form's topic (its start page without one); nothing
    // when the help library is missing.
    void Help(TComponent* Form) const;

private:
    void FindLanguages();

    struct TKeyLess {
        bool operator()(const String& a, const String& b) const;
    };
    std::map<String, size_t, TKeyLess> names_;  // key -> index of its value
    std::vector<String> values_;
    TStringList* languages_;
    TImageList* previewButtonImages_;
    String helpFile_ = L"FRUser.chm";
};

// The process-wide table, created on first use.
TrpResources& Resources();
// The built-in text, "key=value" lines.
const wchar_t* BuiltInReportTexts();
// A message box with the text, captioned "mbError", with the error icon.
void ErrorMessage(const String& Text);
