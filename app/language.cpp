/*
 * Supplies the application's message texts and shows its message boxes. A new TLanguage starts
 * with the built-in Chinese texts, and English replaces them one by one. ForEachText pairs each
 * text with its key by reference, so a visitor can read the texts or overwrite them in place.
 * ShowMessageText turns the application's own box kinds into Win32 styles and the Win32 answers
 * back into its own constants.
 */
#include "app/language.h"

#include "framework/rtl/win32.h"

#include "framework/vcl/application.h"

// A new text needs an entry in four places: the field, this list, English and ForEachText. Keep
// the list in the order of the fields, since members are initialised in declaration order whatever
// the order here.
TLanguage::TLanguage()
    : Confirmation(L"提示"),
      ExitProgram(L"确定要退出系统？"),
      SaveProgram(L"是否保存数据？"),
      Channel(L"信道"),
      Info(L"信息"),
      OutRange(L"频率超出范围！"),
      Caution(L"注意"),
      FChBigT(L"起始频道应小于结束频道！"),
      Close(L"已关闭"),
      Open(L"已启动"),
      ComError(L"检查所有连接及通信端口设置！"),
      ModError(L"机型错误!"),
      PwdError(L"密码错误!"),
      ClearData(L"是否清空数据？"),
      Modforce(L"是否强制改写？"),
      All(L"全部"),
      ErrRange(L"频率出错！"),
      ModelType(L"机型"),
      Frequency(L"频率"),
      ReadOk(L"读取完成！"),
      WriteOk(L"写入完成！"),
      LPortError(L"无法打开端口！"),
      FileError(L"文件格式错误！"),
      SaveError(L"无法保存文件！"),
      HelpError(L"无法打开帮助文件！"),
      LanguageMissing(L"语言文件不存在、为空或无法读取："),
      SettingsError(
          L"无法保存设置，本次的选择只在本次运行中有效。若要下次保留，请使下列文件可以写入（不是只读、不是文件夹、"
          L"未被其他程序占用、磁盘有空间）："),
      SettingsFolderError(
          L"无法保存设置，本次的选择只在本次运行中有效。若要下次保留，请使下列文件夹可以写入（可在其中新建文件、"
          L"磁盘有空间）：") {}

TLanguage TLanguage::English() {
    // Starts from the Chinese texts, so a text not assigned below would stay Chinese in the
    // English set.
    TLanguage texts;
    texts.Confirmation = L"Information";
    texts.ExitProgram = L"Are you sure you want to exit?";
    texts.SaveProgram = L"Save the data?";
    // The trailing space is part of the text: without it, a number appended directly would run
    // into the word.
    texts.Channel = L"Channel ";
    texts.Info = L"Information";
    texts.OutRange = L"The frequency is outside the band!";
    texts.Caution = L"Caution";
    texts.FChBigT = L"The first channel must be below the last channel!";
    texts.Close = L"Off";
    texts.Open = L"On";
    texts.ComError = L"Check all connections and the port settings!";
    texts.ModError = L"Wrong model!";
    texts.PwdError = L"Wrong password!";
    texts.ClearData = L"Clear the data?";
    texts.Modforce = L"Write anyway?";
    texts.All = L"All";
    texts.ErrRange = L"The frequency is outside the model's range!";
    texts.ModelType = L"Model";
    texts.Frequency = L"Frequency";
    texts.ReadOk = L"Read complete!";
    texts.WriteOk = L"Write complete!";
    texts.LPortError = L"Cannot open the port!";
    texts.FileError = L"This file is not a radio data file!";
    texts.SaveError = L"The file could not be saved!";
    texts.HelpError = L"The help file could not be opened!";
    // This text and the two settings errors end in a colon, so the message reads complete only
    // with a file or folder name after it.
    texts.LanguageMissing = L"The language file is missing, empty or unreadable:";
    texts.SettingsError =
        L"The settings could not be saved: the choices made last for this run only. To keep them next time, make "
        L"this file writable (not read-only, not a folder, not in use by another program, room on the disk):";
    texts.SettingsFolderError =
        L"The settings could not be saved: the choices made last for this run only. To keep them next time, make "
        L"this folder writable (new files can be made in it, room on the disk):";
    return texts;
}

// The visitor gets the field itself, not a copy, so assigning to its argument changes this object.
// The key strings are what a language file is matched by; renaming one would make existing files
// lose that text.
void TLanguage::ForEachText(const std::function<void(const wchar_t*, String&)>& visit) {
    visit(L"Confirmation", Confirmation);
    visit(L"ExitProgram", ExitProgram);
    visit(L"SaveProgram", SaveProgram);
    visit(L"Channel", Channel);
    visit(L"Info", Info);
    visit(L"OutRange", OutRange);
    visit(L"Caution", Caution);
    visit(L"FChBigT", FChBigT);
    visit(L"Close", Close);
    visit(L"Open", Open);
    visit(L"ComError", ComError);
    visit(L"ModError", ModError);
    visit(L"PwdError", PwdError);
    visit(L"ClearData", ClearData);
    visit(L"Modforce", Modforce);
    visit(L"All", All);
    visit(L"ErrRange", ErrRange);
    visit(L"ModelType", ModelType);
    visit(L"Frequency", Frequency);
    visit(L"ReadOk", ReadOk);
    visit(L"WriteOk", WriteOk);
    visit(L"LPortError", LPortError);
    visit(L"FileError", FileError);
    visit(L"SaveError", SaveError);
    visit(L"HelpError", HelpError);
    visit(L"LanguageMissing", LanguageMissing);
    visit(L"SettingsError", SettingsError);
    visit(L"SettingsFolderError", SettingsFolderError);
}

// Example: kind 2 shows Yes and No with a question mark, and a click on No comes back as IDNO and
// is answered as 7.
int ShowMessageText(const String& caption, const String& text, int kind) {
    UINT style = 0;
    switch (kind) {
    case kInfoBox: style = MB_ICONINFORMATION | MB_OK; break;
    case kQuestionBox: style = MB_ICONQUESTION | MB_YESNO; break;
    case kQuestionCancelBox: style = MB_ICONQUESTION | MB_YESNOCANCEL; break;
    // An unknown kind leaves before any box is shown, so a caller cannot tell it from a confirmed
    // one.
    default: return kAnswerOk;
    }
    // The text comes first here and the caption second, the reverse of this function's own
    // parameters.
    const int answer = Application->MessageBox(text, caption, style);
    switch (answer) {
    case IDYES: return kAnswerYes;
    case IDNO: return kAnswerNo;
    case IDCANCEL: return kAnswerCancel;
    // Covers IDOK and anything unexpected as well. A caller asking a question should therefore
    // compare with kAnswerYes rather than merely rule out kAnswerNo.
    default: return kAnswerOk;
    }
}
