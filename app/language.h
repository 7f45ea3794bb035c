// The message texts of the current language and the one routine that shows
// the application's message boxes.
#pragma once

#include "framework/rtl/exceptions.h"

#include <functional>

// Every field's key in a language file's section "Language" is its name; a new
// object holds the built-in texts.
class TLanguage {
public:
    TLanguage();
    // The texts in English, the language every window's form is written in.
    static TLanguage English();

    String Confirmation;
    String ExitProgram;
    String SaveProgram;
    String Channel;
    String Info;
    String OutRange;
    String Caution;
    String FChBigT;
    String Close;
    String Open;
    String ComError;
    String ModError;
    String PwdError;
    String ClearData;
    String Modforce;
    String All;
    String ErrRange;
    String ModelType;
    String Frequency;
    String ReadOk;
    String WriteOk;
    String LPortError;
    // Refusal of a file that is not a radio image, and a failed save.
    String FileError;
    String SaveError;
    // The help file could not be opened.
    String HelpError;
    // The chosen language's file gives no texts (missing, empty, unreadable).
    String LanguageMissing;
    // The settings file could not be written as the program closed: the file
    // refused the write, or its folder, in which no new file could be made.
    String SettingsError;
    String SettingsFolderError;

    // Visits each text with its key, in the order above.
    void ForEachText(const std::function<void(const wchar_t* key, String& text)>& visit);
};

// Kind of message box: an information box (OK), a Yes/No question, or a
// Yes/No/Cancel question (a question that may end the command asking it).
constexpr int kInfoBox = 1;
constexpr int kQuestionBox = 2;
constexpr int kQuestionCancelBox = 3;
// What ShowMessageText answers.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// Shows a modal message box: kind 1 answers 1, kind 2 answers 6 (Yes) or 7 (No),
// kind 3 also 2 (Cancel, the close button and Esc); any other kind shows
// nothing and answers 1.
int ShowMessageText(const String& caption, const String& text, int kind);

// A typed value its field's check refuses, with the message that says why:
// raised by the check, it stops whatever was leaving the field (the focus moving
// on, another window, a command) and is shown as ShowMessageText shows it.
class ERefusedValue : public Exception {
public:
    ERefusedValue(const String& caption, const String& text) : Exception(text), Caption(caption) {}
    String Caption;
};
