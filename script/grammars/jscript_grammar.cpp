// The JScript grammar document: tokenizer settings, keywords, error texts and
// type aliases. It is registered under its name at start-up.
#include "framework/rtl/units.h"
#include "script/core/language_registry.h"
#include "script/grammars/grammar_document.h"

namespace {

const wchar_t* const kGrammar = LR"xml(<?xml version="1.0"?>
<language text="JScript">
  <parser>
    <commentline1 text="//"/>
    <commentblock1 text="/*,*/"/>
    <commentblock2 text="/*,*/"/>
    <stringquotes text="&#34;"/>
    <hexsequence text="0x"/>
    <declarevars text="0"/>
    <keywords>
      <break/> <case/> <continue/> <default/> <delete/> <do/> <else/> <except/> <finally/>
      <for/> <function/> <import/> <in/> <is/> <if/> <new/> <return/> <switch/> <try/> <var/>
      <while/> <with/>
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
      <err14 text="'WHILE' expected"/>
      <err17 text="'FINALLY' or 'EXCEPT' expected"/>
      <err18 text="'[' expected"/>
      <err19 text="'..' expected"/>
      <err20 text="'&#62;' expected"/>
    </errors>
  </parser>
  <types/>
</language>
)xml";

void RegisterJScriptGrammar() { RegisterLanguage(kJScript, kGrammar); }

}  // namespace

QV_UNIT(kUnitScript + 1, JScriptGrammar, RegisterJScriptGrammar, nullptr);
