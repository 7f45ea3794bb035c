// The BasicScript grammar document: tokenizer settings, keywords, error texts and
// type aliases. It is registered under its name at start-up.
#include "framework/rtl/units.h"
#include "script/core/language_registry.h"
#include "script/grammars/grammar_document.h"

namespace {

const wchar_t* const kGrammar = LR"xml(<?xml version="1.0"?>
<language text="BasicScript">
  <parser>
    <commentline1 text="'"/>
    <commentline2 text="rem"/>
    <commentblock1 text="/\,/\"/>
    <commentblock2 text="/\,/\"/>
    <stringquotes text="&#34;"/>
    <hexsequence text="0x"/>
    <declarevars text="0"/>
    <skipeol text="0"/>
    <skipchar text="_"/>
    <keywords>
      <addressof/> <and/> <as/> <byref/> <byval/> <case/> <catch/> <delete/> <dim/> <do/>
      <else/> <elseif/> <end/> <endif/> <exit/> <finally/> <for/> <function/> <if/> <imports/>
      <is/> <loop/> <mod/> <new/> <next/> <not/> <or/> <rem/> <return/> <select/> <set/> <step/>
      <sub/> <then/> <to/> <try/> <wend/> <while/> <with/> <xor/>
    </keywords>
    <errors>
      <err1 text="Identifier expected"/>
      <err2 text="Expression expected"/>
      <err3 text="End of line expected"/>
      <err4 text="':' expected"/>
      <err5 text="';' expected"/>
      <err6 text="'.' expected"/>
      <err7 text="')' expected"/>
      <err8 text="']' expected"/>
      <err9 text="'=' expected"/>
      <err10 text="'TO' expected"/>
      <err11 text="'END' expected"/>
      <err12 text="'(' expected"/>
      <err13 text="'THEN' expected"/>
      <err14 text="'WHILE' expected"/>
      <err15 text="'CASE' expected"/>
      <err16 text="'SELECT' expected"/>
      <err17 text="'FINALLY' or 'CATCH' expected"/>
      <err18 text="'[' expected"/>
      <err19 text="'..' expected"/>
      <err20 text="'&#62;' expected"/>
      <err21 text="'WEND' expected"/>
      <err22 text="'NEXT' expected"/>
      <err23 text="'WITH' expected"/>
      <err24 text="'TRY' expected"/>
      <err25 text="'SUB' expected"/>
      <err26 text="'FUNCTION' expected"/>
      <err27 text="'ELSE' expected"/>
      <err28 text="'IF' expected"/>
    </errors>
  </parser>
  <types>
    <decimal type="extended"/>
  </types>
</language>
)xml";

void RegisterBasicScriptGrammar() { RegisterLanguage(kBasicScript, kGrammar); }

}  // namespace

QV_UNIT(kUnitScript + 1, BasicScriptGrammar, RegisterBasicScriptGrammar, nullptr);
