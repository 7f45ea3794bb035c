// The C++Script grammar document: tokenizer settings, keywords, error texts and
// type aliases. It is registered under its name at start-up.
#include "framework/rtl/units.h"
#include "script/core/language_registry.h"
#include "script/grammars/grammar_document.h"

namespace {

const wchar_t* const kGrammar = LR"xml(<?xml version="1.0"?>
<language text="C++Script">
  <parser>
    <commentline1 text="//"/>
    <commentblock1 text="/*,*/"/>
    <commentblock2 text="/*,*/"/>
    <stringquotes text="&#34;"/>
    <hexsequence text="0x"/>
    <casesensitive text="1"/>
    <keywords>
      <break/> <case/> <continue/> <define/> <default/> <delete/> <do/> <else/> <except/>
      <finally/> <for/> <in/> <is/> <if/> <new/> <return/> <switch/> <try/> <while/>
    </keywords>
    <errors>
      <err1 text="Identifier expected"/>
      <err2 text="Expression expected"/>
      <err3 text="Statement expected"/>
      <err4 text="':' expected"/>
      <err5 text="';' expected"/>
      <err6 text="'.' expected"/>
      <err7 text="')' expected"/>
      <err8 text="']' expected"/>
      <err9 text="'=' expected"/>
      <err10 text="'{' expected"/>
      <err11 text="'}' expected"/>
      <err12 text="'(' expected"/>
      <err13 text="'DEFINE' expected"/>
      <err14 text="'WHILE' expected"/>
      <err17 text="'FINALLY' or 'EXCEPT' expected"/>
      <err18 text="'[' expected"/>
      <err19 text="'..' expected"/>
      <err20 text="'&#62;' expected"/>
    </errors>
  </parser>
  <types>
    <int type="integer"/>
    <long type="integer"/>
    <void type="integer"/>
    <bool type="boolean"/>
    <float type="extended"/>
  </types>
</language>
)xml";

void RegisterCppScriptGrammar() { RegisterLanguage(kCppScript, kGrammar); }

}  // namespace

QV_UNIT(kUnitScript + 1, CppScriptGrammar, RegisterCppScriptGrammar, nullptr);
